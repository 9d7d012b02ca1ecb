// The yardstick of the start-up measurement (bench/first_picture.sh): the least a Qt program
// does before a full-screen picture is on the screen. A full-screen window paints itself
// black, then "first-picture MS" (program start to the end of that paint, counted as the
// saver's pacing log counts it, $SHOW_PACING_LAUNCH included) goes to $SHOW_PACING_LOG and
// the program ends.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

class BlackWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::black);
    if (done_) return;
    done_ = true;
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count();
    if (const char* launch = std::getenv("SHOW_PACING_LAUNCH"); launch && *launch) {
      const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::system_clock::now().time_since_epoch());
      ms = double(now.count() - std::strtoll(launch, nullptr, 10)) / 1e6;
    }
    if (const char* path = std::getenv("SHOW_PACING_LOG"); path && *path)
      std::ofstream(path, std::ios::app) << "first-picture " << ms << "\n";
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BlackWindow window;
  // Sized to the screen before it is shown, as the saver's window is: without a window
  // manager, showFullScreen alone first paints the default 640 x 480, a seventh of the
  // pixels the saver's first picture has.
  if (QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->geometry());
  window.showFullScreen();
  return app.exec();
}
