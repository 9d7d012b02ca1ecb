#include "shells/linux/QtHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

#include "shells/linux/RunEnvironment.h"

namespace show {

namespace {

// Qt's own connection to the X server; null on other platforms (offscreen, Wayland).
xcb_connection_t* qtXcbConnection() {
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app ? app->connection() : nullptr;
}

QString envOr(const char* name, const QString& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? QString::fromLocal8Bit(v) : fallback;
}

}  // namespace

std::optional<WindowSize> foreignWindowSize(WindowHandle window) {
  xcb_connection_t* c = qtXcbConnection();
  if (!c || window <= 0) return std::nullopt;
  xcb_generic_error_t* error = nullptr;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(window)), &error),
      &std::free);
  std::free(error);
  if (!reply) return std::nullopt;
  return WindowSize{reply->width, reply->height};
}

// --- the main window ---

QtMainWindow::QtMainWindow() {
  setWindowTitle(QStringLiteral("Screen Saver"));
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  setAutoFillBackground(true);
  setMouseTracking(true);
  // The panel's places are pixels at an 8-point design font; a font of the same pixel
  // height keeps the captions inside their boxes.
  // Liberation Sans has the widths of the design's sans face closely enough.
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(11);
  setFont(f);
}

QtMainWindow::~QtMainWindow() = default;

void QtMainWindow::addPanel(const std::string& name, QWidget* panel) {
  if (!panels_.count(name)) panelOrder_.push_back(name);
  panels_[name] = panel;
}

void QtMainWindow::removePanel(const std::string& name) {
  panels_.erase(name);
  std::erase(panelOrder_, name);
}

void QtMainWindow::terminate() {
  // Queued, so the caller's remaining steps run before the loop ends.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtMainWindow::showInfoMessage(const std::string& text) {
  QMessageBox::information(nullptr, windowTitle(), QString::fromLatin1(text.c_str()));
}

WindowSize QtMainWindow::screenSize() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? WindowSize{s->geometry().width(), s->geometry().height()} : WindowSize{};
}

WindowHandle QtMainWindow::handle() {
  return static_cast<WindowHandle>(winId());
}

void QtMainWindow::setWindowState(WindowState state) {
  state_ = state;
}

void QtMainWindow::setBorderStyle(BorderStyle style) {
  border_ = style;
  Qt::WindowFlags f =
      windowFlags() & ~(Qt::FramelessWindowHint | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  if (style == BorderStyle::None) f |= Qt::FramelessWindowHint;
  if (style == BorderStyle::Dialog) f |= Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
  setWindowFlags(f);
}

void QtMainWindow::setStayOnTop(bool onTop) {
  onTop_ = onTop;
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void QtMainWindow::embed(WindowHandle parent) {
  foreignParent_ = parent;
  foreign_ = QWindow::fromWinId(static_cast<WId>(parent));
  winId();
  windowHandle()->setParent(foreign_);
}

void QtMainWindow::embedAsDisabledChild(WindowHandle parent) {
  embed(parent);
  // A disabled child takes no input: the preview never reacts to the user.
  setEnabled(false);
}

void QtMainWindow::embedFilling(WindowHandle parent) {
  filling_ = true;
  embed(parent);
  followForeignParent();
}

double QtMainWindow::deviceRatio() const {
  return windowHandle() ? windowHandle()->devicePixelRatio() : devicePixelRatioF();
}

QRect QtMainWindow::toLogical(const Rect& r) const {
  // Rounded outwards: on a fractional scale the window covers every pixel of its place.
  const double dpr = deviceRatio();
  return QRectF(r.left / dpr, r.top / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
}

bool QtMainWindow::followForeignParent() {
  const std::optional<WindowSize> size = foreignWindowSize(foreignParent_);
  if (!size) return false;
  // The foreign window's size is in the X server's pixels; our geometry is logical, and on
  // a scaled screen one logical pixel covers several of them.
  const QRect fill = toLogical(Rect::fromSize(0, 0, size->width, size->height));
  if (filling_ && geometry() != fill) setGeometry(fill);
  return true;
}

Rect QtMainWindow::bounds() const {
  if (foreignParent_) {
    // Inside a foreign window: in that window's pixels, as the host placed it.
    const double dpr = deviceRatio();
    const QRect g = QRectF(QRectF(geometry()).topLeft() * dpr, QSizeF(size()) * dpr).toRect();
    return Rect::fromSize(g.x(), g.y(), g.width(), g.height());
  }
  const QRect g = isWindow() ? frameGeometry() : geometry();
  return Rect::fromSize(g.x(), g.y(), g.width(), g.height());
}

void QtMainWindow::setBounds(const Rect& b) {
  if (foreignParent_) {
    setGeometry(toLogical(b));
    return;
  }
  setGeometry(b.left, b.top, b.width(), b.height());
}

void QtMainWindow::setClientSize(WindowSize size) {
  if (border_ == BorderStyle::Dialog)
    setFixedSize(size.width, size.height);
  else
    resize(size.width, size.height);
}

void QtMainWindow::centreOnScreen() {
  const QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  move(area.center() - QPoint(width() / 2, height() / 2));
}

bool QtMainWindow::hasPanel(const std::string& name) const {
  return panels_.count(name) != 0;
}

void QtMainWindow::setPanelVisible(const std::string& name, bool visible) {
  if (auto it = panels_.find(name); it != panels_.end()) it->second->setVisible(visible);
}

void QtMainWindow::hideOtherPanels(const std::string& name) {
  for (auto& [n, w] : panels_)
    if (n != name) w->hide();
}

void QtMainWindow::showPanelInFront(const std::string& name) {
  if (auto it = panels_.find(name); it != panels_.end()) {
    it->second->move(0, 0);
    it->second->show();
    it->second->raise();
  }
}

WindowSize QtMainWindow::panelSize(const std::string& name) const {
  auto it = panels_.find(name);
  return it == panels_.end() ? WindowSize{} : WindowSize{it->second->width(), it->second->height()};
}

bool QtMainWindow::removeWindowProcHook() {
  const bool had = static_cast<bool>(hook_);
  hook_ = nullptr;
  return had;
}

void QtMainWindow::present() {
  if (foreignParent_) {
    show();
    return;
  }
  if (state_ == WindowState::Maximized) {
    // The full-screen player: the whole primary monitor, above everything.
    QScreen* s = QGuiApplication::primaryScreen();
    winId();
    if (s) windowHandle()->setScreen(s);
    if (s) setGeometry(s->geometry());
    showFullScreen();
    raise();
    activateWindow();
    grabKeyboard();
    return;
  }
  if (state_ == WindowState::Minimized) {
    showMinimized();
    return;
  }
  show();
  raise();
  activateWindow();
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  if (onClose && !onClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

void QtMainWindow::resizeEvent(QResizeEvent* event) {
  // Display controls marked to fill the window follow its size (Image32, PrImage, and the
  // preview scaled into its host window).
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && w->property("fillsWindow").toBool())
      w->setGeometry(rect());
  QWidget::resizeEvent(event);
}

// --- the pointer ---

QtCursor::~QtCursor() {
  if (hidden_ && qApp) QGuiApplication::restoreOverrideCursor();
}

void QtCursor::showCursor(bool show) {
  count_ += show ? 1 : -1;
  const bool hide = count_ < 0;
  if (hide == hidden_ || !qApp) return;
  hidden_ = hide;
  if (hide)
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  else
    QGuiApplication::restoreOverrideCursor();
}

ScreenPoint QtCursor::position() {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

// --- the desktop ---

std::string QtDesktop::wallpaperFilePath() {
  const QString data = envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
  const QString folder = data + QStringLiteral("/Pavonetrix");
  QDir().mkpath(folder);
  return (folder + QStringLiteral("/Screen Saver Wallpaper.bmp")).toStdString();
}

const char* gnomePictureOption(int mode) {
  switch (mode) {
    case kWallpaperTiled:
      return "wallpaper";
    case kWallpaperStretched:
      return "stretched";
    default:
      return "centered";
  }
}

namespace {

bool isGnomeLike() {
  const QString desktop = envOr("XDG_CURRENT_DESKTOP", {}).toLower();
  for (const char* name : {"gnome", "unity", "budgie", "pantheon", "ubuntu"})
    if (desktop.contains(QLatin1String(name))) return true;
  return false;
}

bool setGnomeWallpaper(const std::string& path, int mode) {
  const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
  if (gsettings.isEmpty()) return false;
  // Fully encoded: the file name has spaces, and the folder may hold any character.
  const QString uri = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
  const QString schema = QStringLiteral("org.gnome.desktop.background");
  auto set = [&](const QString& key, const QString& value) {
    QProcess p;
    p.setProcessEnvironment(sessionEnvironment());
    p.start(gsettings, {QStringLiteral("set"), schema, key, value});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  };
  if (!set(QStringLiteral("picture-uri"), uri)) return false;
  set(QStringLiteral("picture-uri-dark"), uri);  // absent before GNOME 42; no harm then
  set(QStringLiteral("picture-options"), QString::fromLatin1(gnomePictureOption(mode)));
  return true;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr),
      &std::free);
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The picture laid out over the whole screen as the mode says, on black.
QImage layOut(const QImage& picture, QSize screen, int mode, int x, int y) {
  QImage canvas(screen, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  QPainter p(&canvas);
  if (mode == kWallpaperStretched) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(canvas.rect(), picture);
  } else if (mode == kWallpaperTiled) {
    for (int ty = 0; ty < screen.height(); ty += picture.height())
      for (int tx = 0; tx < screen.width(); tx += picture.width()) p.drawImage(tx, ty, picture);
  } else if (mode == kWallpaperAtOrigin) {
    p.drawImage(x, y, picture);
  } else {
    p.drawImage((screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2, picture);
  }
  return canvas;
}

// The X root window's background, kept after we exit (the pixmap is retained, and
// announced under the property names that desktop programs read for the background).
void setRootWallpaper(const std::string& path, int mode, int x, int y) {
  QImage picture(QString::fromStdString(path));
  if (picture.isNull()) return;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  xcb_screen_t* screen = it.data;
  if (!screen || (screen->root_depth != 24 && screen->root_depth != 32)) {
    xcb_disconnect(c);
    return;
  }
  const QImage canvas = layOut(picture.convertToFormat(QImage::Format_RGB32),
                               QSize(screen->width_in_pixels, screen->height_in_pixels), mode, x, y);
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                    screen->height_in_pixels);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // Strips small enough for any server's request size limit.
  const int stride = canvas.bytesPerLine();
  const int rows = std::max(1, 200000 / stride);
  for (int top = 0; top < canvas.height(); top += rows) {
    const int n = std::min(rows, canvas.height() - top);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(canvas.width()), std::uint16_t(n),
                  0, std::int16_t(top), 0, screen->root_depth, std::uint32_t(n * stride),
                  canvas.constScanLine(top));
  }
  xcb_free_gc(c, gc);
  // The previous retained background (ours or another setter's) is freed the usual way.
  const xcb_atom_t esetroot = atom(c, "ESETROOT_PMAP_ID"), xrootpmap = atom(c, "_XROOTPMAP_ID");
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> old(
      xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, esetroot, XCB_ATOM_PIXMAP, 0, 1),
                             nullptr),
      &std::free);
  if (old && old->type == XCB_ATOM_PIXMAP && xcb_get_property_value_length(old.get()) == 4)
    xcb_kill_client(c, *static_cast<std::uint32_t*>(xcb_get_property_value(old.get())));
  xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
  xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
  for (xcb_atom_t a : {esetroot, xrootpmap})
    if (a != XCB_ATOM_NONE)
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, a, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
  xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
  // A round trip before hanging up: a server that sees the connection close may drop the
  // requests it has not read yet, and the background with them.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

}  // namespace

void QtDesktop::setWallpaper(const std::string& path, int mode, int x, int y) {
  if (isGnomeLike() && setGnomeWallpaper(path, mode)) return;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) setRootWallpaper(path, mode, x, y);
}

// --- addresses ---

void QtOpener::openAddress(const std::string& address, WindowHandle, ShowMode) {
  // The desktop's opener (xdg-open) is started with the address as its only argument, in
  // the session's environment: the browser it starts outlives the run and its folder.
  const QUrl url(QString::fromLatin1(address.c_str()), QUrl::StrictMode);
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (!opener.isEmpty() && url.isValid()) {
    QProcess p;
    p.setProgram(opener);
    p.setArguments({url.toString(QUrl::FullyEncoded)});
    p.setProcessEnvironment(sessionEnvironment());
    if (p.startDetached()) return;
  }
  QDesktopServices::openUrl(url);
}

}  // namespace show
