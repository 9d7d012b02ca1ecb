// The Linux saver on a real (virtual) X server: the show full screen, how input ends it,
// what it leaves behind, the mirror window on a second monitor, and the first picture
// against the headless renderer.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "ShellFixture.h"
#include "package/ShowPackage.h"

namespace shelltest {
namespace {

using namespace std::chrono_literals;

// How soon a key must end the show. The sanitizer build runs several times slower, so it
// gets more room; the optimised build is held to the half second.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kKeyExitLimit = 2000ms;
#else
constexpr auto kKeyExitLimit = 500ms;
#endif

struct SaverRun {
  TempDir dir;     // the show and its pictures
  TempDir tmp;     // TMPDIR of the saver: its private folder goes here
  TempDir config;  // XDG_CONFIG_HOME: no user options
  fs::path show;

  explicit SaverRun(const std::string& manifest = plainManifest()) { show = packShow(dir.path, manifest); }

  std::unique_ptr<Child> start(const Xvfb& x, const std::vector<std::string>& args = {"/s"}) {
    std::vector<std::string> argv = {show.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Child>(
        argv, x.env({"TMPDIR=" + tmp.path.string(), "XDG_CONFIG_HOME=" + config.path.string(),
                     "XDG_DATA_HOME=" + config.path.string()}));
  }
};

TEST(Saver, KeyPressEndsTheShowAtOnceAndLeavesNothingBehind) {
  Xvfb x({"1024x768"});
  SKIP_WITHOUT_X(x);
  SaverRun run;
  ASSERT_FALSE(run.show.empty());
  auto saver = run.start(x);
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  std::this_thread::sleep_for(1500ms);  // into the show, a transition may be running
  EXPECT_FALSE(playerFolders(run.tmp.path).empty()) << "the show runs with its private folder";
  ASSERT_EQ(x.xdotool({"key", "a"}), 0);
  const auto status = saver->wait(kKeyExitLimit);
  ASSERT_TRUE(status.has_value()) << "still running " << kKeyExitLimit.count() << " ms after the key";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(playerFolders(run.tmp.path).empty()) << "the temporary folder is removed";
}

// The processes of this user whose environment holds `entry` (a run's own HOME marks what it
// started, however far they went from its process group), with their command lines.
std::vector<std::pair<int, std::string>> processesWith(const std::string& entry) {
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream env(e.path() / "environ", std::ios::binary);
    bool match = false;
    for (std::string var; !match && std::getline(env, var, '\0');) match = var == entry;
    if (!match) continue;
    std::ifstream cmd(e.path() / "cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
    std::replace(line.begin(), line.end(), '\0', ' ');
    found.emplace_back(std::stoi(name), line);
  }
  return found;
}

std::vector<std::string> entriesUnder(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    found.push_back(it->path().string());
  return found;
}

// A session with nothing but HOME, PATH and DISPLAY: no runtime folder and no message bus,
// as a plain X session without a session manager gives. The show plays a melody (the sound
// client starts) and opens windows (the toolkit asks the bus about accessibility). Once a
// key has ended it, no process of the run is left, and nothing new is in /tmp or in HOME.
// The run gets a /tmp of its own (a folder of the test's holding only the show, mounted over
// /tmp in a mount namespace of its own), so other programs' files there do not count.
TEST(Saver, BareSessionLeavesNoProcessAndNoFile) {
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  std::string flag;
  for (const char* f : {"-m", "-rm"})
    if (flag.empty() && runProgram({"unshare", f, "true"}, environment({})) == 0) flag = f;
  if (flag.empty()) GTEST_SKIP() << "no mount namespace for a /tmp of the run's own (unshare)";
  std::string manifest = plainManifest();
  manifest.insert(manifest.rfind('}'), ", \"melodies\": [ \"chime.wav\" ]\n");
  SaverRun run(manifest);
  ASSERT_FALSE(run.show.empty());
  // The run's HOME is in its /tmp too, under a name no other run has (it marks its processes).
  const std::string homeName = "home-" + run.tmp.path.filename().string();
  const fs::path home = run.tmp.path / homeName, show = run.tmp.path / "show";
  fs::create_directory(home);
  fs::copy_file(run.show, show);
  const char* path = std::getenv("PATH");
  // The sanitizer build's leak report at exit would be about the toolkit's globals only.
  const std::string script =
      "mount --bind \"$0\" /tmp && exec env -i HOME=\"$1\" PATH=\"$2\" DISPLAY=\"$3\" "
      "ASAN_OPTIONS=detect_leaks=0 /tmp/show /s";
  auto saver = std::make_unique<Child>(
      std::vector<std::string>{"unshare", flag, "sh", "-c", script, run.tmp.path.string(), "/tmp/" + homeName,
                               path ? path : "/usr/bin:/bin", x.display()},
      environment({}));
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  std::this_thread::sleep_for(2s);  // the melody started, a picture or two shown
  EXPECT_FALSE(playerFolders(run.tmp.path).empty()) << "the run's /tmp is the test's folder";
  ASSERT_EQ(x.xdotool({"key", "a"}), 0);
  const auto status = saver->wait(5s);
  ASSERT_TRUE(status.has_value()) << "the key ends the show";
  EXPECT_EQ(*status, 0);

  const std::string mark = "HOME=/tmp/" + homeName;
  const bool none = waitFor([&] { return processesWith(mark).empty(); }, 2s);
  for (const auto& [pid, command] : processesWith(mark)) {
    ADD_FAILURE() << "left running: " << pid << " " << command;
    ::kill(pid, SIGKILL);
  }
  EXPECT_TRUE(none);
  for (const auto& entry : entriesUnder(run.tmp.path))
    if (entry != show.string() && entry != home.string()) ADD_FAILURE() << "left in /tmp or HOME: " << entry;
}

TEST(Saver, MouseMoveOfSixPixelsEndsTheShowFiveDoesNot) {
  Xvfb x({"1024x768"});
  SKIP_WITHOUT_X(x);
  SaverRun run;
  ASSERT_FALSE(run.show.empty());
  ASSERT_EQ(x.xdotool({"mousemove", "300", "300"}), 0);
  auto saver = run.start(x);
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  std::this_thread::sleep_for(700ms);
  ASSERT_EQ(x.xdotool({"mousemove", "305", "305"}), 0);
  EXPECT_FALSE(saver->wait(1s).has_value()) << "5 pixels right and down must not end the show";
  ASSERT_EQ(x.xdotool({"mousemove", "306", "300"}), 0);
  const auto status = saver->wait(2s);
  ASSERT_TRUE(status.has_value()) << "6 pixels must end the show";
  EXPECT_EQ(*status, 0);
}

TEST(Saver, SigtermStopsTheShowCleanly) {
  Xvfb x({"800x600"});
  SKIP_WITHOUT_X(x);
  SaverRun run;
  ASSERT_FALSE(run.show.empty());
  auto saver = run.start(x);
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  std::this_thread::sleep_for(1200ms);
  saver->terminate();
  const auto status = saver->wait(3s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(playerFolders(run.tmp.path).empty());
}

TEST(Saver, FirstPictureFillsThePrimaryScreen) {
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  SaverRun run;
  ASSERT_FALSE(run.show.empty());
  auto saver = run.start(x);
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  std::this_thread::sleep_for(300ms);
  const QImage shot = x.screenshot();
  ASSERT_EQ(shot.size(), QSize(640, 480));

  // The same show rendered headless at the same size: its first screen is the same picture.
  TempDir out;
  std::string log;
  const int rc = runProgram({showtoolPath().string(), "render", run.show.string(), "--size", "640x480",
                             "--out", out.path.string(), "--slides", "1"},
                            environment({}), &log);
  if (rc != 0 && log.find("unknown command") != std::string::npos)
    GTEST_SKIP() << "showtool render is not built";
  ASSERT_EQ(rc, 0) << log;
  const QImage rendered(QString::fromStdString((out.path / "screen_0001.png").string()));
  ASSERT_FALSE(rendered.isNull());
  // Stretched picture, no caption: every pixel is the renderer's.
  EXPECT_EQ(differentPixels(shot, rendered), 0);
}

TEST(Saver, MirrorWindowCoversTheSecondMonitorAndTakesTheSecondPicture) {
  // One wide screen split into two RandR monitors, left and right. Xvfb keeps its own
  // monitor of the whole screen besides them (it cannot be removed), but none of the three
  // is primary, so the desktop takes the first, the left half, as the primary monitor and
  // the right half as the second. (Xvfb's Xinerama with two screens would put both at the
  // origin.) Where the server cannot describe the halves there is nothing to test.
  Xvfb x({"1280x480"});
  SKIP_WITHOUT_X(x);
  runProgram({"xrandr", "--setmonitor", "L", "640/169x480/127+0+0", "none"}, x.env());
  runProgram({"xrandr", "--setmonitor", "R", "640/169x480/127+640+0", "none"}, x.env());
  std::string monitors;
  runProgram({"xrandr", "--listmonitors"}, x.env(), &monitors);
  if (monitors.find(" 0: L 640/169x480/127+0+0") == std::string::npos ||
      monitors.find(" 1: R 640/169x480/127+640+0") == std::string::npos)
    GTEST_SKIP() << "this X server cannot show two monitors: " << monitors;
  SaverRun run;
  ASSERT_FALSE(run.show.empty());
  auto saver = run.start(x);
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 10s));
  std::this_thread::sleep_for(300ms);
  const QImage first = x.screenshot();
  ASSERT_EQ(first.size(), QSize(1280, 480));
  const QRect left(0, 0, 640, 480), right(640, 0, 640, 480);
  // The first picture goes to both monitors, without a transition.
  EXPECT_EQ(differentPixels(first.copy(left), first.copy(right)), 0);
  // The next slide change brings the second picture onto the mirror (its transition may
  // take a moment); the main monitor keeps the first meanwhile.
  QImage second;
  const auto end = std::chrono::steady_clock::now() + 8s;
  do {
    std::this_thread::sleep_for(100ms);
    second = x.screenshot();
  } while (differentPixels(second.copy(right), first.copy(right)) <= 640 * 480 / 2 &&
           std::chrono::steady_clock::now() < end);
  EXPECT_GT(differentPixels(second.copy(right), first.copy(right)), 640 * 480 / 2)
      << "no new picture on the mirror";
  EXPECT_EQ(differentPixels(second, first, left), 0) << "the main monitor changed first";
  // The two windows of the show: the main one on the left monitor, the mirror on the right.
  std::string geometry;
  runProgram({"xdotool", "search", "--onlyvisible", "--name", "^Screen Saver$", "getwindowgeometry", "%@"},
             x.env(), &geometry);
  EXPECT_NE(geometry.find("Position: 0,0 (screen: 0)\n  Geometry: 640x480"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Position: 640,0 (screen: 0)\n  Geometry: 640x480"), std::string::npos) << geometry;
  ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
  EXPECT_TRUE(saver->wait(2s).has_value());
}

// xscreensaver's protocol without the daemon: -root draws into the root window (no
// $XSCREENSAVER_WINDOW), takes no input, and SIGTERM, the daemon's way to end a hack,
// stops it cleanly.
TEST(Saver, RootWindowHackDrawsUntilSigterm) {
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  SaverRun run;
  ASSERT_FALSE(run.show.empty());
  auto saver = run.start(x, {"-root"});
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 15s));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(saver->running());
  const QImage shot = x.screenshot();
  ASSERT_FALSE(shot.isNull());
  // The first picture (a bright sunrise, stretched) covers the root window.
  EXPECT_GT(qGray(shot.pixel(320, 240)), 128);
  ASSERT_EQ(x.xdotool({"key", "a"}), 0);
  EXPECT_FALSE(saver->wait(700ms).has_value()) << "input belongs to the daemon, not the hack";
  saver->terminate();
  const auto status = saver->wait(3s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(playerFolders(run.tmp.path).empty());
}

// The preview of the display settings: a 152 x 112 child at (0, 0) of the window whose id
// the command line gives (here the root window), showing the show's preview picture.
TEST(Saver, PreviewIsASmallChildOfTheGivenWindow) {
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  std::string manifest = plainManifest();
  manifest.insert(manifest.rfind('}'), R"(, "preview": "preview.bmp")");
  SaverRun run(manifest);
  ASSERT_FALSE(run.show.empty());
  std::string info;
  ASSERT_EQ(runProgram({"xwininfo", "-root"}, x.env(), &info), 0);
  const auto at = info.find("Window id: ");
  ASSERT_NE(at, std::string::npos);
  const std::string root = info.substr(at + 11, info.find(' ', at + 11) - at - 11);
  auto saver = run.start(x, {"/p", root});
  ASSERT_TRUE(x.waitForWindow("Screen Saver", 15s));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(saver->running());
  const QImage shot = x.screenshot();
  ASSERT_EQ(shot.size(), QSize(640, 480));
  // Inside the 152 x 112 corner: the preview picture (not plain black); beyond it the
  // rest of the screen is untouched by the preview.
  const QImage corner = shot.copy(0, 0, 152, 112);
  long lit = 0;
  for (int y = 0; y < corner.height(); ++y)
    for (int x0 = 0; x0 < corner.width(); ++x0) lit += (corner.pixel(x0, y) & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 152 * 112 / 2);
  EXPECT_EQ(differentPixels(shot.copy(200, 200, 100, 100), shot.copy(400, 300, 100, 100)), 0);
  saver->terminate();
  const auto status = saver->wait(3s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
}

TEST(Saver, WindowIdMustBeANumber) {
  std::string out;
  EXPECT_EQ(runProgram({saverPath().string(), "--window-id", "nonsense"}, environment({"DISPLAY=:0"}), &out),
            2);
  EXPECT_NE(out.find("window id"), std::string::npos) << out;
}

// --help answers without a display and opens nothing.
TEST(Saver, HelpListsTheModesAndFlags) {
  for (const char* help : {"--help", "-h"}) {
    std::string out;
    EXPECT_EQ(runProgram({saverPath().string(), help}, environment({}, {"DISPLAY", "WAYLAND_DISPLAY"}), &out),
              0);
    for (const char* word : {"/s", "/c", "/p ID", "-root", "-window-id ID", "--seconds N", "--blurred-fill"})
      EXPECT_NE(out.find(word), std::string::npos) << help << " lacks " << word << ": " << out;
  }
}

TEST(Saver, ABrokenShowEndsWithTheLoaderMessage) {
  Xvfb x({"320x240"});
  SKIP_WITHOUT_X(x);
  TempDir dir;
  std::string out;
  const int rc = runProgram({saverPath().string(), "/s"}, x.env({"TMPDIR=" + dir.path.string()}), &out);
  // The bare player carries no show: the loader's message, and an orderly end.
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find(show::kLoaderFailureMessage), std::string::npos) << out;
}

}  // namespace
}  // namespace shelltest
