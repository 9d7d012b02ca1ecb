#include "platform/qt/QtScreen.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstring>

namespace show {

namespace {
// The primary screen first, then the others in the order the system lists them.
QList<QScreen*> orderedScreens() {
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary && screens.removeOne(primary)) screens.prepend(primary);
  return screens;
}
}  // namespace

int screenMonitorCount() {
  return static_cast<int>(QGuiApplication::screens().size());
}

std::optional<Rect> screenMonitorRect(int index) {
  const QList<QScreen*> screens = orderedScreens();
  if (index < 0 || index >= screens.size()) return std::nullopt;
  const QRect g = screens[index]->geometry();
  return Rect::fromSize(g.x(), g.y(), g.width(), g.height());
}

void QtScreenCapture::captureDesktop(Bitmap32& canvas) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || canvas.empty()) return;
  // The whole screen, in device pixels as the canvas is on a scaled screen.
  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  if (shot.isNull()) return;
  const int w = std::min(shot.width(), canvas.width()), h = std::min(shot.height(), canvas.height());
  for (int y = 0; y < h; ++y) {
    auto* dst = canvas.scanLine(y);
    std::memcpy(dst, shot.constScanLine(y), std::size_t(w) * 4);
    for (int x = 0; x < w; ++x) dst[x] |= 0xFF000000u;
  }
}

}  // namespace show
