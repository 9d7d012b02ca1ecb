/*
 * Turns small text scripts of keys, mouse moves and activations into timed events and plays a
 * packaged show under them in simulated time, to check what ends the show and what it leaves
 * behind. The fixture writes the package in SetUp(); run() starts it, advances the clock from
 * event to event, feeds them and collects the trace. The tests then judge the presence and order
 * of trace lines, the closed flag and the files in the folder. What goes into the package must be
 * set before it is written, the media fault before run().
 */
#include "app/headless/HeadlessHost.h"
#include "app/headless/HeadlessSaverShell.h"

#include <gtest/gtest.h>

#include <fstream>

#include "package/PackageWriter.h"
#include "platform/PictureWriter.h"
#include "platform/qt/QtRuntime.h"
#include "platform/qt/QtTextRenderer.h"
#include "player/Links.h"

namespace show {
namespace {

namespace fs = std::filesystem;

// The script also holds a comment, an empty line, a line ending in CR LF and two events at 300 ms;
// seven events come out, so none of these adds or loses one.
TEST(InputScript, ParsesEveryEventAndRejectsNonsense) {
  auto script = parseInputScript(
      "# comment\n\n100 key down a\n150 key up ESCAPE\n200 mouse move 10 -3\r\n300 mouse down middle\n"
      "300 activate\n400 key down alt\n500 key down F12\n");
  ASSERT_TRUE(script.ok()) << script.error();
  const auto& e = script.value();
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].atMs, 100);
  EXPECT_EQ(e[0].message.kind, InputKind::KeyDown);
  EXPECT_EQ(e[0].message.key, 'A');
  EXPECT_EQ(e[0].text, "key down A");
  EXPECT_EQ(e[1].message.kind, InputKind::KeyUp);
  EXPECT_EQ(e[1].message.key, kKeyEscape);
  EXPECT_EQ(e[2].message.kind, InputKind::MouseMove);
  EXPECT_EQ(e[2].message.y, -3);
  EXPECT_EQ(e[3].message.kind, InputKind::MiddleButtonDown);
  EXPECT_EQ(e[4].message.kind, InputKind::ActivateApp);
  EXPECT_EQ(e[5].message.kind, InputKind::SysKeyDown);
  EXPECT_EQ(e[6].message.key, kKeyF1 + 11);
  // Both lines of the activate pair are well formed; it fails because the time falls from 200 to
  // 100. run() relies on times that do not fall, as it advances the clock to one event after
  // another.
  for (const char* bad : {"x key down A", "100 key down NOPE", "100 key sideways A", "100 mouse move 1",
                          "100 mouse down thumb", "200 activate\n100 activate", "-5 activate", "100 jump"})
    EXPECT_FALSE(parseInputScript(bad).ok()) << bad;
}

// A small show run headless with input fed at simulated times.
class HeadlessExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureQtGui();
    dir = fs::temp_directory_path() / ("headless_exit_" + std::to_string(::getpid()));
    fs::create_directories(dir / "tmp");
    PackageWriter w;
    w.Texts[0] = "Exit test";
    // The link is copied into the package here, so a test that changes exitlink has to call
    // SetUp() again.
    w.Texts[11] = exitlink;
    w.Header.Seconds = 5;
    w.Header.ExitKeyboard = true;
    w.Header.ExitMouseMove = true;
    w.Header.Stretch = 1;
    w.Header.EffectSpeed = 5;
    w.Texts[15] = "\x73";  // crossfade
    // item.png is overwritten for the next colour, so its bytes are read into the item before the
    // round ends.
    for (Pixel c : {rgb(200, 0, 0), rgb(0, 200, 0), rgb(0, 0, 200)}) {
      Bitmap32 b(32, 24, c);
      const fs::path file = dir / "item.png";
      ASSERT_TRUE(writePng(b, file.string()).ok());
      std::ifstream in(file, std::ios::binary);
      PackageWriter::Item item;
      item.Record.Ext = ".png";
      item.Data.assign(std::istreambuf_iterator<char>(in), {});
      w.Items.push_back(item);
    }
    std::ofstream(dir / "player.bin") << "player";
    ASSERT_TRUE(w.write(dir / "show.bin", dir / "player.bin").ok());
  }
  void TearDown() override { fs::remove_all(dir); }

  // Rewrites the show with a video clip as its first item.
  void videoFirst() {
    // Replaces the package SetUp() wrote. The clip's data is plain text, as the tests look at its
    // opening, closing and deletion, not at frames.
    PackageWriter w;
    w.Texts[0] = "Video test";
    w.Header.Seconds = 5;
    w.Header.ExitKeyboard = true;
    PackageWriter::Item video, picture;
    video.Record.Ext = ".avi";
    video.Data = "a clip";
    Bitmap32 b(32, 24, rgb(10, 20, 200));
    ASSERT_TRUE(writePng(b, (dir / "item.png").string()).ok());
    std::ifstream in(dir / "item.png", std::ios::binary);
    picture.Record.Ext = ".png";
    picture.Data.assign(std::istreambuf_iterator<char>(in), {});
    w.Items = {video, picture};
    ASSERT_TRUE(w.write(dir / "show.bin", dir / "player.bin").ok());
  }

  // Runs the show with `script` for `ms` simulated milliseconds; returns the trace lines
  // without their times.
  std::vector<std::string> run(const std::string& script, std::optional<bool> password,
                               std::int64_t ms = 30000) {
    HeadlessShowOptions o;
    o.width = 64;
    o.height = 48;
    o.seed = 7;
    o.tempFolder = dir / "tmp";
    o.passwordAccepts = password;
    o.wallpaperFolder = dir;
    QtTextRenderer text;
    HeadlessShow show(o, text);
    // Set before start(), since a clip may be the first item to open.
    show.shell().headlessMedia().fault = mediaFault;
    std::vector<std::string> lines;
    // Cuts the leading time and its blank. A line without a blank stays whole: npos + 1 wraps to
    // 0.
    show.traceLine = [&](const std::string& l) { lines.push_back(l.substr(l.find(' ') + 1)); };
    EXPECT_TRUE(show.start(dir / "show.bin"));
    auto events = parseInputScript(script);
    EXPECT_TRUE(events.ok());
    for (const ScriptEvent& e : events.value()) {
      // Time stops at the event or as soon as the show has closed, whichever comes first; the
      // event is fed in either case.
      show.runUntil(e.atMs, [&] { return show.closed(); });
      show.feed(e);
    }
    show.runUntil(ms, [&] { return show.closed(); });
    closed = show.closed();
    return lines;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static int indexOf(const std::vector<std::string>& lines, const std::string& line) {
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : int(it - lines.begin());
  }

  fs::path dir;
  std::string exitlink = "https://example.com/thanks";
  bool closed = false;
  HeadlessMediaPlayer::Fault mediaFault = HeadlessMediaPlayer::Fault::None;
};

TEST_F(HeadlessExitTest, KeyEndsWithPasswordAndOpensExitlink) {
  const auto lines = run("6000 key down A\n", true);
  EXPECT_TRUE(closed);
  const int input = indexOf(lines, "input key down A");
  // With this line known to be there, the comparisons below prove the others present too: a
  // missing one has index -1 and cannot be the greater.
  ASSERT_GE(input, 0);
  EXPECT_LT(input, indexOf(lines, "password accept"));
  EXPECT_LT(indexOf(lines, "password accept"), indexOf(lines, "finish yes"));
  EXPECT_LT(indexOf(lines, "finish yes"), indexOf(lines, "shell-open https://example.com/thanks"));
  EXPECT_EQ(lines.back(), "close");
}

TEST_F(HeadlessExitTest, RefusedPasswordShowGoesOn) {
  const auto lines = run("6000 key down A\n", false, 20000);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(has(lines, "password refuse"));
  EXPECT_TRUE(has(lines, "finish no"));
  EXPECT_FALSE(has(lines, "close"));
}

TEST_F(HeadlessExitTest, F2WallpaperThenF1HomePage) {
  // The press and the release of F2: the picture becomes the wallpaper and the show goes on.
  const auto f2 = run("6000 key down F2\n6100 key up F2\n", std::nullopt, 12000);
  EXPECT_TRUE(has(f2, "wallpaper " + (dir / "Screen Saver Wallpaper.bmp").string() + " 2"));
  EXPECT_FALSE(closed);

  const auto lines = run("6000 key down F2\n7000 key down F1\n", std::nullopt);
  EXPECT_TRUE(has(lines, "wallpaper " + (dir / "Screen Saver Wallpaper.bmp").string() + " 2"));
  EXPECT_TRUE(fs::exists(dir / "Screen Saver Wallpaper.bmp"));
  EXPECT_TRUE(has(lines, "shell-open " + std::string(kHomePage)));
  EXPECT_FALSE(has(lines, "shell-open " + exitlink));
  EXPECT_TRUE(closed);
}

TEST_F(HeadlessExitTest, SmallMouseMovesDoNotEnd) {
  auto lines = run("1000 mouse move 5 5\n2000 mouse move 0 5\n", std::nullopt, 12000);
  EXPECT_FALSE(closed);
  // The first move is the same as above, where it did not end the show, so here it is the move 6 0
  // that does.
  lines = run("1000 mouse move 5 5\n2000 mouse move 6 0\n", std::nullopt, 12000);
  EXPECT_TRUE(closed);
}

TEST_F(HeadlessExitTest, UnsafeExitlinkIsRefused) {
  exitlink = "file:///etc/passwd";
  // The framework has already run SetUp() with the default link; this second call writes the
  // package again with the new one.
  SetUp();
  const auto lines = run("100 key up ESCAPE\n", std::nullopt);
  EXPECT_TRUE(has(lines, "shell-refused file:///etc/passwd"));
  EXPECT_TRUE(closed);
}

// Also while the device is stuck in its backend with the clip (no picture, no end).
TEST_F(HeadlessExitTest, EndDuringVideoClosesItAndDeletesItsFile) {
  videoFirst();
  for (auto fault : {HeadlessMediaPlayer::Fault::None, HeadlessMediaPlayer::Fault::Stuck}) {
    mediaFault = fault;
    // The run ends at the time of the key, 1000 ms, so the close has to finish without any later
    // tick.
    const auto lines = run("1000 key down A\n", true, 1000);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(has(lines, "media-open SSIMG1.avi"));
    EXPECT_LT(indexOf(lines, "finish yes"), indexOf(lines, "media-close"));
    EXPECT_FALSE(fs::exists(dir / "tmp" / "SSIMG1.avi"));
  }
}

TEST_F(HeadlessExitTest, RefusedPasswordDuringVideoNextTickReplacesIt) {
  videoFirst();
  // With 5 seconds an item, 9000 ms leaves time for the change to item 1, the picture. The refusal
  // is checked to be in the trace, so a load that never came, with index -1, fails the comparison
  // below.
  const auto lines = run("1000 key down A\n", false, 9000);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(has(lines, "password refuse"));
  EXPECT_GT(indexOf(lines, "load 1"), indexOf(lines, "password refuse"));
}

}  // namespace
}  // namespace show
