// The saver on the screens people have: a scaled (HiDPI) screen shows the show at its full
// resolution, three monitors get the show on the primary and the mirror on the other two
// (each at its own size), and on Wayland it runs with a compositor and, without one, says so
// and ends instead of aborting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ShellFixture.h"

namespace shelltest {
namespace {

using namespace std::chrono_literals;

struct ScreenRun {
  TempDir dir, tmp, config;
  std::vector<std::string> vars(std::vector<std::string> more = {}) const {
    more.insert(more.end(), {"TMPDIR=" + tmp.path.string(), "XDG_CONFIG_HOME=" + config.path.string(),
                             "XDG_DATA_HOME=" + config.path.string()});
    return more;
  }
};

// One picture that stays on the screen while the test looks at it.
std::string onePictureManifest(const std::string& file) {
  return R"({
  "header": { "Seconds": 60, "DisplayOrder": 0, "Stretch": 1, "EffectSpeed": 10,
              "BackColor": "#000000", "BackColor2": "#000000", "GradientStyle": 0, "Loop": true,
              "ExitMouseMove": true, "ExitMouseButton": true, "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "Screens Test", "Effect": [1] },
  "items": [ { "file": ")" +
         file + R"(" } ]
})";
}

// The mean difference of the channels of two images of the same size (255: opposite).
double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

// A checkerboard of single pixels the size of the screen: scaled up from half the size it
// would come out as flat grey or blocks, so only a show composed in device pixels keeps it.
TEST(Screens, ScaledScreenShowsEveryDevicePixel) {
  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + scale);
    ScreenRun r;
    QImage checker(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ASSERT_TRUE(checker.save(QString::fromStdString((r.dir.path / "checker.png").string())));
    const fs::path show = packShow(r.dir.path, onePictureManifest("checker.png"));
    ASSERT_FALSE(show.empty());
    Xvfb x({"640x480"});
    SKIP_WITHOUT_X(x);
    Child saver({show.string(), "/s"}, x.env(r.vars({std::string("QT_SCALE_FACTOR=") + scale})));
    ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
    QImage shot;
    EXPECT_TRUE(waitFor([&] { return differentPixels(shot = x.screenshot(), checker) == 0; }, 3s))
        << differentPixels(shot, checker) << " pixels are not the checkerboard's";
    ASSERT_EQ(x.xdotool({"key", "a"}), 0);
    EXPECT_EQ(saver.wait(3s), std::optional<int>(0));
  }
}

// A window another program owns, on a scaled screen (QT_SCALE_FACTOR, or the desktop's
// Xft.dpi): its size is in the X server's pixels, so the show fills it exactly as the headless
// renderer draws the same size (not a corner of it, magnified), and the preview keeps its
// 152 x 112 pixels in its host's corner.
TEST(Screens, ForeignWindowOnAScaledScreenIsFilledPixelForPixel) {
  enum class Into { Root, EnvWindow, WindowId, Preview };
  struct Case {
    const char* name;
    Into into;
    const char* scaling;  // an environment entry, or "Xft.dpi" for the desktop's resource
  };
  const Case cases[] = {
      {"-root", Into::Root, "QT_SCALE_FACTOR=2"},
      {"-root with XSCREENSAVER_WINDOW", Into::EnvWindow, "Xft.dpi"},
      {"--window-id", Into::WindowId, "QT_SCALE_FACTOR=2"},
      {"/p", Into::Preview, "QT_SCALE_FACTOR=2"},
  };
  ScreenRun r;
  std::string manifest = onePictureManifest("sunrise.jpg");
  manifest.insert(manifest.rfind('}'), R"(, "preview": "preview.bmp")");
  const fs::path show = packShow(r.dir.path, manifest);
  ASSERT_FALSE(show.empty());
  // What the show's first screen is at the host window's size and at the whole screen's.
  auto rendered = [&](const char* size) {
    TempDir out;
    std::string log;
    EXPECT_EQ(runProgram({showtoolPath().string(), "render", show.string(), "--size", size, "--out",
                          out.path.string(), "--slides", "1"},
                         environment({}), &log),
              0)
        << log;
    return QImage(QString::fromStdString((out.path / "screen_0001.png").string()))
        .convertToFormat(QImage::Format_RGB32);
  };
  const QImage whole = rendered("640x480"), hostSized = rendered("300x200");
  ASSERT_FALSE(whole.isNull() || hostSized.isNull());
  const QRect host(100, 100, 300, 200);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Xvfb x({"640x480"});
    SKIP_WITHOUT_X(x);
    std::vector<std::string> vars;
    if (std::string(c.scaling) == "Xft.dpi") {
      const fs::path resources = r.dir.path / "Xresources";
      std::ofstream(resources) << "Xft.dpi: 192\n";
      ASSERT_EQ(runProgram({"xrdb", "-merge", resources.string()}, x.env()), 0);
    } else {
      vars.push_back(c.scaling);
    }
    HostWindow window(x.display());
    ASSERT_NE(window.id(), 0u);
    const std::string id = std::to_string(window.id());
    std::vector<std::string> argv = {show.string()};
    switch (c.into) {
      case Into::Root:
        argv.push_back("-root");
        break;
      case Into::EnvWindow:
        argv.push_back("-root");
        vars.push_back("XSCREENSAVER_WINDOW=" + id);
        break;
      case Into::WindowId:
        argv.insert(argv.end(), {"--window-id", id});
        break;
      case Into::Preview:
        argv.insert(argv.end(), {"/p", id});
        break;
    }
    Child saver(argv, x.env(r.vars(vars)));
    QImage shot;
    if (c.into == Into::Preview) {
      // The preview picture inside its corner, the host's white just beyond it.
      const QRgb white = qRgb(255, 255, 255);
      EXPECT_TRUE(waitFor(
          [&] {
            shot = x.screenshot();
            return shot.pixel(100 + 150, 100 + 110) != white && shot.pixel(100 + 2, 100 + 2) != white;
          },
          10s))
          << "no preview in the host's corner";
      EXPECT_EQ(shot.pixel(100 + 153, 100 + 50), white) << "the preview is wider than 152 pixels";
      EXPECT_EQ(shot.pixel(100 + 50, 100 + 113), white) << "the preview is taller than 112 pixels";
    } else {
      const QImage& expected = c.into == Into::Root ? whole : hostSized;
      const QRect area = c.into == Into::Root ? QRect(0, 0, 640, 480) : host;
      EXPECT_TRUE(
          waitFor([&] { return differentPixels((shot = x.screenshot()).copy(area), expected) == 0; }, 10s))
          << differentPixels(shot.copy(area), expected) << " pixels of the window are not the show's";
    }
    ASSERT_TRUE(saver.running());
    saver.terminate();
    EXPECT_EQ(saver.wait(3s), std::optional<int>(0));
  }
}

// One wide screen split into three RandR monitors, the last one wider (Xvfb keeps a monitor
// of the whole screen besides them, which overlaps them all and so gets no window). The
// first is primary: the show runs there, and both others take the mirror's pictures, the
// wider one scaled to its own size.
TEST(Screens, ThreeMonitorsShowOnThePrimaryAndTheMirrorOnBothOthers) {
  Xvfb x({"2080x480"});
  SKIP_WITHOUT_X(x);
  runProgram({"xrandr", "--setmonitor", "A", "640/169x480/127+0+0", "none"}, x.env());
  runProgram({"xrandr", "--setmonitor", "B", "640/169x480/127+640+0", "none"}, x.env());
  runProgram({"xrandr", "--setmonitor", "C", "800/211x480/127+1280+0", "none"}, x.env());
  std::string monitors;
  runProgram({"xrandr", "--listmonitors"}, x.env(), &monitors);
  if (monitors.find(" 2: C 800/211x480/127+1280+0") == std::string::npos)
    GTEST_SKIP() << "this X server cannot show three monitors: " << monitors;
  ScreenRun r;
  const fs::path show = packShow(r.dir.path, plainManifest());
  ASSERT_FALSE(show.empty());
  Child saver({show.string(), "/s"}, x.env(r.vars()));
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  const QRect a(0, 0, 640, 480), b(640, 0, 640, 480), c(1280, 0, 800, 480);
  auto scaledC = [&](const QImage& shot) {
    return shot.copy(c).scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  // The first picture on all three, without a transition (not the black before it, which a
  // slow build can show for a while).
  QImage first;
  EXPECT_TRUE(waitFor(
      [&] {
        first = x.screenshot();
        QImage black(a.size(), first.format());
        black.fill(Qt::black);
        return meanDifference(first.copy(a), black) > 20 &&
               differentPixels(first.copy(a), first.copy(b)) == 0 &&
               meanDifference(scaledC(first), first.copy(a)) < 12;
      },
      10s))
      << "the first picture is not on every monitor";
  // The next slide goes to both mirror monitors; the primary keeps the first meanwhile.
  QImage second;
  EXPECT_TRUE(waitFor(
      [&] {
        second = x.screenshot();
        return meanDifference(second.copy(b), first.copy(b)) > 20 &&
               meanDifference(scaledC(second), second.copy(b)) < 12;
      },
      8s))
      << "the mirrors did not both take the second picture";
  EXPECT_EQ(differentPixels(second, first, a), 0) << "the main monitor changed first";
  std::string geometry;
  runProgram({"xdotool", "search", "--onlyvisible", "--name", "^Screen Saver$", "getwindowgeometry", "%@"},
             x.env(), &geometry);
  for (const char* where :
       {"Position: 0,0 (screen: 0)\n  Geometry: 640x480", "Position: 640,0 (screen: 0)\n  Geometry: 640x480",
        "Position: 1280,0 (screen: 0)\n  Geometry: 800x480"})
    EXPECT_NE(geometry.find(where), std::string::npos) << where << " in\n" << geometry;
  ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
  EXPECT_EQ(saver.wait(3s), std::optional<int>(0));
}

bool onPath(const std::string& program) {
  return runProgram({"sh", "-c", "command -v \"$0\" >/dev/null", program}, environment({})) == 0;
}

// Wayland asked for and no compositor anywhere: a message and exit status 1, not an abort.
TEST(Screens, WaylandWithoutACompositorSaysSoAndEnds) {
  ScreenRun r;
  const fs::path show = packShow(r.dir.path, plainManifest());
  ASSERT_FALSE(show.empty());
  TempDir runtime;
  for (const std::vector<std::string>& platform :
       {std::vector<std::string>{"QT_QPA_PLATFORM=wayland"}, {"QT_QPA_PLATFORM=wayland;xcb"}}) {
    std::string out;
    const int rc = runProgram({show.string(), "/s"},
                              environment(r.vars({platform[0], "XDG_RUNTIME_DIR=" + runtime.path.string(),
                                                  "SHOW_NO_MESSAGE_BOX=1"}),
                                          {"DISPLAY", "WAYLAND_DISPLAY"}),
                              &out);
    EXPECT_EQ(rc, 1) << platform[0] << ": " << out;
    EXPECT_NE(out.find("no Wayland compositor answers at " + runtime.path.string() + "/wayland-0"),
              std::string::npos)
        << out;
    EXPECT_TRUE(playerFolders(r.tmp.path).empty());
  }
}

// A real compositor without any screen: weston's headless backend. The show starts on it,
// runs, and ends in order on SIGTERM; -root and /p, which need X, say why they cannot run.
TEST(Screens, WaylandShowRunsOnWestonsHeadlessBackend) {
  if (!onPath("weston")) GTEST_SKIP() << "weston is not installed";
  TempDir runtime;
  ::chmod(runtime.path.c_str(), 0700);
  const std::vector<std::string> env =
      environment({"XDG_RUNTIME_DIR=" + runtime.path.string()}, {"DISPLAY", "WAYLAND_DISPLAY"});
  Child weston({"weston", "--backend=headless-backend.so", "--socket=wayland-show", "--width=640",
                "--height=480", "--idle-time=0", "--log=" + (runtime.path / "weston.log").string()},
               env);
  ASSERT_TRUE(weston.started());
  if (!waitFor([&] { return fs::exists(runtime.path / "wayland-show"); }, 10s))
    GTEST_SKIP() << "weston's headless backend did not start";
  ScreenRun r;
  const fs::path show = packShow(r.dir.path, plainManifest());
  ASSERT_FALSE(show.empty());
  // The media backend's module libraries (libopenmpt) keep an allocation of their set-up
  // and are unloaded with the toolkit's plugin at exit, so the leak checker cannot name
  // them for its suppressions; our own code's leaks are checked by the X11 runs.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck =
      "ASAN_OPTIONS=" + std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
  Child saver({show.string(), "/s"},
              environment(r.vars({"XDG_RUNTIME_DIR=" + runtime.path.string(), "WAYLAND_DISPLAY=wayland-show",
                                  "QT_QPA_PLATFORM=wayland", "SHOW_NO_MESSAGE_BOX=1", noLeakCheck}),
                          {"DISPLAY"}));
  EXPECT_TRUE(waitFor([&] { return !playerFolders(r.tmp.path).empty(); }, 10s)) << "the show did not start";
  std::this_thread::sleep_for(1500ms);  // slides change meanwhile
  ASSERT_TRUE(saver.running()) << "the show ended by itself";
  saver.terminate();
  EXPECT_EQ(saver.wait(3s), std::optional<int>(0));
  EXPECT_TRUE(playerFolders(r.tmp.path).empty());

  // What draws into another program's X window cannot run here: it says so and fails.
  for (const std::vector<std::string>& mode : {std::vector<std::string>{"-root"}, {"/p", "123"}}) {
    std::vector<std::string> argv = {show.string()};
    argv.insert(argv.end(), mode.begin(), mode.end());
    std::string out;
    const int rc = runProgram(argv,
                              environment(r.vars({"XDG_RUNTIME_DIR=" + runtime.path.string(),
                                                  "WAYLAND_DISPLAY=wayland-show", "SHOW_NO_MESSAGE_BOX=1"}),
                                          {"DISPLAY", "QT_QPA_PLATFORM"}),
                              &out);
    EXPECT_EQ(rc, 1) << mode[0] << ": " << out;
    EXPECT_NE(out.find("X window"), std::string::npos) << mode[0] << ": " << out;
  }
  weston.terminate();
  weston.wait(3s);
}

}  // namespace
}  // namespace shelltest
