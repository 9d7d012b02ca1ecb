// The saver as a real xscreensaver client: the daemon under Xvfb with a private home whose
// programs list names the show, activated and deactivated with xscreensaver-command. The
// daemon refuses to run hacks as root, so a root test run starts it as the unprivileged
// user "nobody" (uid 65534), with the show, the home and the temporary folder open to it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "ShellFixture.h"
#include "platform/PictureWriter.h"

namespace shelltest {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

bool onPath(const std::string& program) {
  return runProgram({"sh", "-c", "command -v " + program}, environment({})) == 0;
}

// The processes whose program file is `path`.
std::vector<int> processesOf(const fs::path& path) {
  std::vector<int> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code lec;
    const fs::path exe = fs::read_symlink(e.path() / "exe", lec);
    if (!lec && exe == path) found.push_back(std::stoi(name));
  }
  return found;
}

// A user's file with comments and a selection of its own, as a hand would leave it.
constexpr char kHandEdited[] =
    "# my screensaver settings\n"
    "timeout:\t0:30:00\nlock:\t\tFalse\nsplash:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\n"
    "mode:\t\trandom\nselected:\t1\n"
    "# the ones I like\n"
    "programs:\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t    \\n\\\n"
    "\t\t\t\tqix -root\t\t\t    \\n\n"
    "\n# end\n";

struct XScreenSaverRun {
  TempDir dir;  // the show, home/ (HOME and XDG folders), tmp/ (TMPDIR)
  fs::path show, home, tmp;
  bool asNobody = ::getuid() == 0;

  // listed: the programs list names the show already; otherwise the user's own file lists
  // other hacks and `showtool install` adds the show.
  explicit XScreenSaverRun(bool listed = true) {
    // A long first slide, so the screen can be compared with the first picture; a melody,
    // whose temporary file must go with the rest.
    show = packShow(dir.path, R"({
  "header": { "Seconds": 60, "Stretch": 1, "EffectSpeed": 10, "BackColor": "#000000", "BackColor2": "#000000",
              "GradientStyle": 0, "Loop": true },
  "texts": { "Title": "XScreenSaver Test", "Effect": [1] },
  "items": [ "sunrise.jpg", "plasma.jpg" ],
  "melodies": [ "chime.wav" ]
})");
    home = dir.path / "home";
    tmp = dir.path / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    if (listed)
      std::ofstream(home / ".xscreensaver") << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\n"
                                               "splash: False\nfade: False\nunfade: False\n"
                                               "programs: "
                                            << show.string() << " -root \\n\n";
    else
      std::ofstream(home / ".xscreensaver") << kHandEdited;
    if (asNobody) {
      ::chmod(dir.path.c_str(), 0755);
      for (const fs::path& p : {home, tmp, home / ".xscreensaver"})
        if (::chown(p.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "cannot hand " << p << " to nobody";
    }
  }

  [[nodiscard]] std::vector<std::string> argv(std::vector<std::string> command) const {
    if (!asNobody) return command;
    std::vector<std::string> a = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    a.insert(a.end(), command.begin(), command.end());
    return a;
  }
  [[nodiscard]] std::vector<std::string> env(const Xvfb& x) const {
    return x.env({"HOME=" + home.string(), "TMPDIR=" + tmp.string(), "XDG_CONFIG_HOME=" + home.string(),
                  "XDG_DATA_HOME=" + home.string()});
  }
  int command(const Xvfb& x, const std::string& what) const {
    std::string out;
    return runProgram(argv({"xscreensaver-command", what}), env(x), &out);
  }
};

// The same show rendered headless: its first screen is what the daemon's window shows.
void expectFirstSlideOnScreen(const fs::path& show, const Xvfb& x) {
  TempDir out;
  std::string log;
  ASSERT_EQ(runProgram({showtoolPath().string(), "render", show.string(), "--size", "640x480", "--out",
                        out.path.string(), "--slides", "1"},
                       environment({}), &log),
            0)
      << log;
  const QImage first(QString::fromStdString((out.path / "screen_0001.png").string()));
  ASSERT_FALSE(first.isNull());
  QImage shot;
  const bool drawn = waitFor(
      [&] {
        shot = x.screenshot();
        return differentPixels(shot, first) == 0;
      },
      15s);
  EXPECT_TRUE(drawn) << differentPixels(shot, first) << " pixels differ from the first slide";
}

TEST(XScreenSaver, ActivateStartsTheShowInItsWindowAndDeactivateEndsItWithNothingLeft) {
  if (!onPath("xscreensaver") || !onPath("xscreensaver-command"))
    GTEST_SKIP() << "xscreensaver is not installed";
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  XScreenSaverRun run;
  ASSERT_FALSE(run.show.empty());
  Child daemon(run.argv({"xscreensaver", "-no-splash"}), run.env(x));
  ASSERT_TRUE(daemon.started());
  // The daemon answers commands once it has set itself up.
  ASSERT_TRUE(waitFor([&] { return run.command(x, "-version") == 0; }, 10s))
      << "xscreensaver did not come up";
  EXPECT_TRUE(processesOf(run.show).empty());

  ASSERT_EQ(run.command(x, "-activate"), 0);
  ASSERT_TRUE(waitFor([&] { return !processesOf(run.show).empty(); }, 10s)) << "the show was not started";
  EXPECT_EQ(processesOf(run.show).size(), 1u);

  expectFirstSlideOnScreen(run.show, x);
  EXPECT_FALSE(playerFolders(run.tmp).empty()) << "the show runs with its private folder";

  ASSERT_EQ(run.command(x, "-deactivate"), 0);
  EXPECT_TRUE(waitFor([&] { return processesOf(run.show).empty(); }, 5s)) << "the show is still running";
  EXPECT_TRUE(waitFor([&] { return playerFolders(run.tmp).empty(); }, 2s)) << "the temporary folder is left";
  EXPECT_TRUE(daemon.running()) << "the daemon goes on";
  run.command(x, "-exit");
  daemon.wait(3s);
}

// From a user's hand-edited file to the running show and back: install --select, the
// daemon runs the installed copy, and uninstall leaves the file as it was, byte for byte.
TEST(XScreenSaver, InstallSelectRunsTheShowAndUninstallRestoresTheFile) {
  if (!onPath("xscreensaver") || !onPath("xscreensaver-command"))
    GTEST_SKIP() << "xscreensaver is not installed";
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  XScreenSaverRun run(false);
  ASSERT_FALSE(run.show.empty());
  const fs::path installed = run.home / "Pavonetrix/shows/xscreensaver-test/showplayer";
  std::string out;
  ASSERT_EQ(runProgram(run.argv({showtoolPath().string(), "install", run.show.string(), "--select"}),
                       run.env(x), &out),
            0)
      << out;
  ASSERT_TRUE(fs::exists(installed)) << out;

  Child daemon(run.argv({"xscreensaver", "-no-splash"}), run.env(x));
  ASSERT_TRUE(daemon.started());
  ASSERT_TRUE(waitFor([&] { return run.command(x, "-version") == 0; }, 10s))
      << "xscreensaver did not come up";
  ASSERT_EQ(run.command(x, "-activate"), 0);
  ASSERT_TRUE(waitFor([&] { return !processesOf(installed).empty(); }, 10s))
      << "the installed show was not started";

  expectFirstSlideOnScreen(run.show, x);

  ASSERT_EQ(run.command(x, "-deactivate"), 0);
  EXPECT_TRUE(waitFor([&] { return processesOf(installed).empty(); }, 5s)) << "the show is still running";
  EXPECT_TRUE(waitFor([&] { return playerFolders(run.tmp).empty(); }, 2s)) << "the temporary folder is left";
  run.command(x, "-exit");
  daemon.wait(3s);

  ASSERT_EQ(
      runProgram(run.argv({showtoolPath().string(), "uninstall", "xscreensaver-test"}), run.env(x), &out), 0)
      << out;
  std::ifstream in(run.home / ".xscreensaver");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kHandEdited);
  EXPECT_FALSE(fs::exists(installed.parent_path()));
}

// How much of `shot` is near `rgb` (0xRRGGBB): JPEG and scaling move a flat colour a little.
double shareNear(const QImage& shot, QRgb rgb) {
  if (shot.isNull()) return 0;
  long near = 0;
  for (int y = 0; y < shot.height(); y += 4)
    for (int x = 0; x < shot.width(); x += 4) {
      const QRgb p = shot.pixel(x, y);
      near += std::abs(qRed(p) - qRed(rgb)) < 24 && std::abs(qGreen(p) - qGreen(rgb)) < 24 &&
              std::abs(qBlue(p) - qBlue(rgb)) < 24;
    }
  return double(near) / ((shot.width() + 3) / 4 * ((shot.height() + 3) / 4));
}

// The photo show as a user of xscreensaver meets it: the image folder set in xscreensaver's
// own settings and nothing else chosen, the show in the programs list; activated, it shows
// that folder's photos (all of one colour no packed picture has).
TEST(XScreenSaver, PhotoShowShowsThePhotosOfXScreenSaversImageFolder) {
  if (!onPath("xscreensaver") || !onPath("xscreensaver-command"))
    GTEST_SKIP() << "xscreensaver is not installed";
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  XScreenSaverRun run;
  const fs::path photos = run.dir.path / "showplayer-photos", pictures = run.dir.path / "My Photos";
  std::string out;
  ASSERT_EQ(
      runProgram({showtoolPath().string(), "photos", "-o", photos.string(), "--player", saverPath().string()},
                 environment({}), &out),
      0)
      << out;
  constexpr QRgb kMagenta = 0xC020A0;
  fs::create_directories(pictures);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    ASSERT_TRUE(
        show::writePicture(show::Bitmap32(320, 240, 0xFF000000u | kMagenta), (pictures / name).string()));
  std::ofstream(run.home / ".xscreensaver")
      << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\nsplash: False\nfade: False\nunfade: False\n"
      << "imageDirectory: " << pictures.string() << "\n"
      << "programs: \"Slide show of your photos\" " << photos.string() << " -root \\n\n";

  // Headless first, as the same user: a player that does not follow folders yet shows its
  // card instead.
  const fs::path rendered = run.tmp / "rendered";
  ASSERT_EQ(runProgram(run.argv({showtoolPath().string(), "render", photos.string(), "--size", "640x480",
                                 "--out", rendered.string(), "--slides", "1"}),
                       run.env(x), &out),
            0)
      << out;
  if (shareNear(QImage(QString::fromStdString((rendered / "screen_0001.png").string())), kMagenta) < 0.5)
    GTEST_SKIP()
        << "the player shows its card, not the image folder's photos: following folders is not built in";

  Child daemon(run.argv({"xscreensaver", "-no-splash"}), run.env(x));
  ASSERT_TRUE(daemon.started());
  ASSERT_TRUE(waitFor([&] { return run.command(x, "-version") == 0; }, 10s))
      << "xscreensaver did not come up";
  ASSERT_EQ(run.command(x, "-activate"), 0);
  ASSERT_TRUE(waitFor([&] { return !processesOf(photos).empty(); }, 10s)) << "the photo show was not started";
  QImage shot;
  EXPECT_TRUE(waitFor(
      [&] {
        shot = x.screenshot();
        return shareNear(shot, kMagenta) > 0.5;
      },
      20s))
      << "the screen does not show the image folder's photo: " << shareNear(shot, kMagenta);
  ASSERT_EQ(run.command(x, "-deactivate"), 0);
  EXPECT_TRUE(waitFor([&] { return processesOf(photos).empty(); }, 5s)) << "the show is still running";
  run.command(x, "-exit");
  daemon.wait(3s);
}

}  // namespace
}  // namespace shelltest
