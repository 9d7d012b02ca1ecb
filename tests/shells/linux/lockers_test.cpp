// The show in the screen lockers other than xscreensaver, each the real program under Xvfb
// or a headless compositor, run as an unprivileged user as a session would:
// mate-screensaver picks the show `showtool install --select` chose and puts back its
// settings on uninstall; xsecurelock runs a show on every monitor; swayidle starts one full
// screen on Wayland, and a key ends it.
// The lockers run savers only from xscreensaver's hack folder: where the package is not
// installed, a root test run puts the built player there in a mount namespace of the
// locker's own (the machine's folder is never touched).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <fstream>

#include "ShellFixture.h"

namespace shelltest {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;
constexpr char kHackFolder[] = "/usr/libexec/xscreensaver";

bool onPath(const std::string& program) {
  return runProgram({"sh", "-c", "command -v " + program}, environment({})) == 0;
}

// The processes whose command line holds `argument`.
std::vector<int> processesWith(const std::string& argument) {
  std::vector<int> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end while it is read: what was read so far is its command line.
    std::string cmdline;
    if (std::FILE* f = std::fopen((e.path() / "cmdline").c_str(), "rb")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) cmdline.append(buf, n);
      std::fclose(f);
    }
    std::size_t start = 0;
    for (std::size_t end; (end = cmdline.find('\0', start)) != std::string::npos; start = end + 1)
      if (cmdline.compare(start, end - start, argument) == 0) {
        found.push_back(std::stoi(name));
        break;
      }
  }
  return found;
}

// A show whose first picture stays, and a home for an unprivileged user.
struct LockerRun {
  TempDir dir;  // the show, home/, tmp/, run/ (the runtime folder), hacks/
  fs::path show, home, tmp, runtime, hacks;
  bool asNobody = ::getuid() == 0;
  bool ownHackFolder = false;  // the built player goes into the hack folder of a namespace

  LockerRun() {
    show = packShow(dir.path, R"({
  "header": { "Seconds": 60, "Stretch": 1, "EffectSpeed": 10, "BackColor": "#000000", "BackColor2": "#000000",
              "GradientStyle": 0, "Loop": true, "ExitMouseMove": true, "ExitMouseButton": true,
              "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "Locker Test", "Effect": [1] },
  "items": [ "sunrise.jpg", "plasma.jpg" ]
})");
    home = dir.path / "home";
    tmp = dir.path / "tmp";
    runtime = dir.path / "run";
    hacks = dir.path / "hacks";
    for (const fs::path& p : {home, tmp, runtime, hacks}) fs::create_directories(p);
    ::chmod(runtime.c_str(), 0700);
    std::error_code ec;
    if (asNobody && !fs::exists(fs::path(kHackFolder) / "showplayer", ec)) {
      fs::copy_file(saverPath(), hacks / "showplayer", ec);
      ownHackFolder = !ec;
    }
    if (asNobody) {
      ::chmod(dir.path.c_str(), 0755);
      ::chmod(show.c_str(), 0755);
      for (const fs::path& p : {home, tmp, runtime})
        if (::chown(p.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "cannot hand " << p << " to nobody";
    }
  }

  // Whether the lockers can find a player in their hack folder.
  [[nodiscard]] bool playerReachable() const {
    std::error_code ec;
    return ownHackFolder || fs::exists(fs::path(kHackFolder) / "showplayer", ec);
  }

  [[nodiscard]] std::vector<std::string> argv(std::vector<std::string> command) const {
    std::vector<std::string> a;
    if (ownHackFolder)
      a = {"unshare",
           "-m",
           "sh",
           "-c",
           "mount --bind \"$0\" " + std::string(kHackFolder) + " && exec \"$@\"",
           hacks.string()};
    if (asNobody) a.insert(a.end(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    a.insert(a.end(), command.begin(), command.end());
    return a;
  }

  // What a session hands its locker, and little more (mate-screensaver passes on less still).
  [[nodiscard]] std::vector<std::string> env(const std::string& display,
                                             std::vector<std::string> more = {}) const {
    std::vector<std::string> e = {"HOME=" + home.string(),
                                  "PATH=/usr/local/bin:/usr/bin:/bin",
                                  "LANG=C.UTF-8",
                                  "XDG_RUNTIME_DIR=" + runtime.string(),
                                  "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime / "bus").string(),
                                  "GSETTINGS_BACKEND=keyfile",
                                  "TMPDIR=" + tmp.string(),
                                  "ASAN_OPTIONS=detect_leaks=0"};
    if (!display.empty()) e.push_back("DISPLAY=" + display);  // none: Wayland only
    e.insert(e.end(), more.begin(), more.end());
    return e;
  }

  int run(const std::vector<std::string>& command, const std::string& display,
          std::string* out = nullptr) const {
    std::string ignored;
    return runProgram(argv(command), env(display), out ? out : &ignored);
  }
};

// The session bus of a run, as the user.
struct SessionBus {
  std::unique_ptr<Child> daemon;
  SessionBus(const LockerRun& r, const std::string& display) {
    daemon = std::make_unique<Child>(r.argv({"dbus-daemon", "--session", "--nofork",
                                             "--address=unix:path=" + (r.runtime / "bus").string()}),
                                     r.env(display));
    waitFor([&] { return fs::exists(r.runtime / "bus"); }, 10s);
  }
};

// The first screen of the show, rendered headless at `size`.
QImage firstSlide(const fs::path& show, const std::string& size) {
  TempDir out;
  std::string log;
  if (runProgram({showtoolPath().string(), "render", show.string(), "--size", size, "--out",
                  out.path.string(), "--slides", "1"},
                 environment({}), &log) != 0)
    ADD_FAILURE() << log;
  return QImage(QString::fromStdString((out.path / "screen_0001.png").string()));
}

// --show names a file to read as a show: what is not a plain file is refused at once, so a
// pipe or a device named there cannot hold a locker's screen black.
TEST(Lockers, ShowNamesOnlyAPlainFile) {
  TempDir dir;
  const fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& p : {dir.path / "missing.show", fifo, dir.path}) {
    std::string out;
    const int status = runProgram({saverPath().string(), "--show", p.string(), "/s"},
                                  environment({"ASAN_OPTIONS=detect_leaks=0"}), &out);
    EXPECT_EQ(status, 1) << p;
    EXPECT_NE(out.find("--show " + p.string() + ": no such show file"), std::string::npos) << out;
  }
}

TEST(Lockers, MateScreensaverRunsTheSelectedShowAndUninstallPutsItsSettingsBack) {
  for (const char* p : {"mate-screensaver", "mate-screensaver-command", "dbus-daemon", "gsettings"})
    if (!onPath(p)) GTEST_SKIP() << p << " is not installed";
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  LockerRun r;
  ASSERT_FALSE(r.show.empty());
  if (!r.playerReachable())
    GTEST_SKIP() << "no player in " << kHackFolder << " (install the package, or run the test as root)";
  const std::string d = x.display();
  SessionBus bus(r, d);
  // Locking would only add the unlock dialog to what the screen shows.
  ASSERT_EQ(r.run({"gsettings", "set", "org.mate.screensaver", "lock-enabled", "false"}, d), 0);
  ASSERT_EQ(r.run({"gsettings", "set", "org.mate.screensaver", "themes", "['screensavers-popsquares']"}, d),
            0);
  std::string mode, themes;
  r.run({"gsettings", "get", "org.mate.screensaver", "mode"}, d, &mode);
  r.run({"gsettings", "get", "org.mate.screensaver", "themes"}, d, &themes);

  Child locker(r.argv({"mate-screensaver", "--no-daemon"}), r.env(d));
  ASSERT_TRUE(waitFor(
      [&] {
        return r.run({"mate-screensaver-command", "--query"}, d) == 0;
      },
      15s))
      << "mate-screensaver did not come up";
  // Found running on the session bus: the selection goes to it.
  std::string out;
  ASSERT_EQ(r.run({showtoolPath().string(), "install", r.show.string(), "--select"}, d, &out), 0) << out;
  EXPECT_NE(out.find("in use in mate-screensaver"), std::string::npos) << out;
  const fs::path copy = r.home / ".local/share/Pavonetrix/shows/locker-test/showplayer";
  ASSERT_TRUE(fs::exists(copy)) << out;

  // The locker reads its menu again a moment after a new entry appears.
  const bool started = waitFor(
      [&] {
        r.run({"mate-screensaver-command", "--activate"}, d);
        if (waitFor([&] { return !processesWith(copy.string()).empty(); }, 3s)) return true;
        r.run({"mate-screensaver-command", "--deactivate"}, d);
        return false;
      },
      20s);
  ASSERT_TRUE(started) << "the show was not started";
  const QImage first = firstSlide(r.show, "640x480");
  QImage shot;
  EXPECT_TRUE(waitFor(
      [&] {
        shot = x.screenshot();
        return differentPixels(shot, first) == 0;
      },
      20s))
      << differentPixels(shot, first) << " pixels differ from the first slide";
  ASSERT_EQ(r.run({"mate-screensaver-command", "--deactivate"}, d), 0);
  EXPECT_TRUE(waitFor([&] { return processesWith(copy.string()).empty(); }, 5s))
      << "the show is still running";

  ASSERT_EQ(r.run({showtoolPath().string(), "uninstall", "locker-test"}, d, &out), 0) << out;
  std::string modeAfter, themesAfter;
  r.run({"gsettings", "get", "org.mate.screensaver", "mode"}, d, &modeAfter);
  r.run({"gsettings", "get", "org.mate.screensaver", "themes"}, d, &themesAfter);
  EXPECT_EQ(modeAfter, mode);
  EXPECT_EQ(themesAfter, themes);
  EXPECT_FALSE(fs::exists(r.home / ".local/share/applications/screensavers")) << "the desktop entry is left";
  r.run({"mate-screensaver-command", "--exit"}, d);
  locker.wait(3s);
}

// xsecurelock runs its saver once per monitor, each in a window of its own named in
// XSCREENSAVER_WINDOW and with no argument: the show itself is such a saver.
TEST(Lockers, XSecureLockShowsTheShowOnBothMonitors) {
  if (!onPath("xsecurelock")) GTEST_SKIP() << "xsecurelock is not installed";
  Xvfb x({"1280x480"});
  SKIP_WITHOUT_X(x);
  runProgram({"xrandr", "--setmonitor", "A", "640/169x480/127+0+0", "none"}, x.env());
  runProgram({"xrandr", "--setmonitor", "B", "640/169x480/127+640+0", "none"}, x.env());
  std::string monitors;
  runProgram({"xrandr", "--listmonitors"}, x.env(), &monitors);
  if (monitors.find(" 1: B 640/169x480/127+640+0") == std::string::npos)
    GTEST_SKIP() << "this X server cannot show two monitors: " << monitors;
  LockerRun r;
  ASSERT_FALSE(r.show.empty());
  // No compositor here: the overlay window xsecurelock would cover stays out of the way.
  Child locker(r.argv({"xsecurelock"}),
               r.env(x.display(), {"XSECURELOCK_SAVER=" + r.show.string(), "XSECURELOCK_NO_COMPOSITE=1"}));
  ASSERT_TRUE(locker.started());
  EXPECT_TRUE(waitFor([&] { return processesWith(r.show.string()).size() == 2; }, 15s))
      << processesWith(r.show.string()).size() << " copies of the show run";
  const QImage first = firstSlide(r.show, "640x480");
  QImage shot;
  const QRect a(0, 0, 640, 480), b(640, 0, 640, 480);
  EXPECT_TRUE(waitFor(
      [&] {
        shot = x.screenshot();
        return differentPixels(shot.copy(a), first) == 0 && differentPixels(shot.copy(b), first) == 0;
      },
      20s))
      << differentPixels(shot.copy(a), first) << " and " << differentPixels(shot.copy(b), first)
      << " pixels differ from the first slide";
  locker.terminate();
  locker.wait(3s);
}

// Wayland has no windows to draw into: swayidle runs `showtool play`, the show full
// screen, on sway's headless output; a key typed with wtype ends it.
TEST(Lockers, SwayidleStartsTheShowFullScreenAndAKeyEndsIt) {
  for (const char* p : {"sway", "swayidle", "grim", "wtype"})
    if (!onPath(p)) GTEST_SKIP() << p << " is not installed";
  LockerRun r;
  ASSERT_FALSE(r.show.empty());
  const fs::path config = r.dir.path / "sway.config";
  std::ofstream(config) << "xwayland disable\n"
                           "output HEADLESS-1 resolution 640x480\n"
                           "exec swayidle -w timeout 2 '"
                        << showtoolPath().string() << " play " << r.show.string() << "'\n";
  ::chmod(config.c_str(), 0644);
  const std::vector<std::string> wayland = {"WAYLAND_DISPLAY=wayland-1"};
  Child sway(r.argv({"sway", "-c", config.string()}),
             r.env("", {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"}));
  ASSERT_TRUE(sway.started());
  if (!waitFor([&] { return fs::exists(r.runtime / "wayland-1"); }, 15s))
    GTEST_SKIP() << "sway's headless backend did not start";
  ASSERT_TRUE(waitFor([&] { return !processesWith(r.show.string()).empty(); }, 20s))
      << "swayidle did not start the show";

  const QImage first = firstSlide(r.show, "640x480");
  const fs::path shotFile = r.runtime / "shot.png";
  QImage shot;
  EXPECT_TRUE(waitFor(
      [&] {
        if (runProgram(r.argv({"grim", shotFile.string()}), r.env("", wayland)) != 0) return false;
        shot = QImage(QString::fromStdString(shotFile.string())).convertToFormat(first.format());
        return differentPixels(shot, first) == 0;
      },
      20s))
      << differentPixels(shot, first) << " pixels differ from the first slide";

  const auto running = processesWith(r.show.string());
  ASSERT_EQ(running.size(), 1u);
  // A key typed before the compositor gives the new window the keyboard goes nowhere: a
  // user would press again, and so does the test.
  const fs::path proc = "/proc/" + std::to_string(running[0]);
  EXPECT_TRUE(waitFor(
      [&] {
        runProgram(r.argv({"wtype", "a"}), r.env("", wayland));
        return waitFor([&] { return !fs::exists(proc); }, 2s);
      },
      15s))
      << "no key ended the show";
  sway.terminate();
  sway.wait(3s);
}

}  // namespace
}  // namespace shelltest
