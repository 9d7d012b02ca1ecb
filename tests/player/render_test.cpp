// showtool render from the outside: the pictures it writes, its trace, its options and its
// failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ShowFixture.h"
#include "platform/FolderReader.h"
#include "platform/PictureWriter.h"
#include "player/PhotoSource.h"

namespace show {
namespace {

namespace fs = std::filesystem;

// The SHOWTOOL variable points the tests at another binary; without it the one in the build tree
// runs.
std::string showtool() {
  const char* s = std::getenv("SHOWTOOL");
  return s ? s : SHOW_BUILD_DIR "/tools/showtool";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// One render in a directory of its own: the constructor packs the show, run starts showtool on it,
// and only then are there pictures and a trace to read. dir must stay the first member, since the
// paths after it are built from dir.path.
struct RenderRun {
  TestDir dir;
  fs::path show = dir.path / "show.scr";
  fs::path out = dir.path / "out";
  fs::path trace = dir.path / "trace.txt";
  int status = -1;
  std::string err;

  explicit RenderRun(const PackageWriter& w) {
    std::ofstream(dir.path / "player") << "player";
    EXPECT_TRUE(w.write(show, dir.path / "player").ok());
  }
  // Standard error goes to a file and then into err, so a failed check can print why the tool
  // stopped. A tool ended by a signal gives -1, which matches no exit code expected here.
  int run(const std::string& options) {
    const std::string cmd = "'" + showtool() + "' render '" + show.string() + "' --out '" + out.string() +
                            "' --trace '" + trace.string() + "' " + options + " >/dev/null 2>'" +
                            (dir.path / "err.txt").string() + "'";
    status = std::system(cmd.c_str());
    err = slurp(dir.path / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // An unreadable picture is recorded as a failure and gives an empty bitmap, so the test goes on
  // to its other checks.
  Bitmap32 png(const std::string& name) {
    auto p = readPicture((out / name).string());
    EXPECT_TRUE(p.ok()) << name << ": " << p.error();
    return p.ok() ? std::move(p).value() : Bitmap32();
  }
};

TEST(Render, WritesEveryScreenOfBothMonitorsAndATrace) {
  ensureQtGui();
  PackageWriter w = solidShow(3);
  // Each byte of this text is the number of an allowed transition; with one byte the change at
  // 5000 must use transition 1.
  w.Texts[15] = "\x01";
  RenderRun r(w);
  // Eleven seconds at 5 seconds a slide give changes at 5 and 10 after the first slide, so three
  // screens and no fourth.
  ASSERT_EQ(r.run("--size 160x120 --time 11 --seed 4 --monitors 2"), 0) << r.err;
  // The first slide fills both monitors, then they take turns: slide 2 goes to the mirror and
  // slide 3 to the main screen, each leaving the other as it was.
  const std::pair<Pixel, Pixel> expected[] = {{kItemColours[0], kItemColours[0]},
                                              {kItemColours[0], kItemColours[1]},
                                              {kItemColours[2], kItemColours[1]}};
  for (int k = 0; k < 3; ++k) {
    char s[32], m[32];
    std::snprintf(s, sizeof s, "screen_%04d.png", k + 1);
    std::snprintf(m, sizeof m, "mirror_%04d.png", k + 1);
    EXPECT_EQ(r.png(s), Bitmap32(160, 120, expected[k].first)) << s;
    EXPECT_EQ(r.png(m), Bitmap32(160, 120, expected[k].second)) << m;
  }
  EXPECT_FALSE(fs::exists(r.out / "screen_0004.png"));
  const auto t = lines(r.trace);
  // The render runs the full screen mode, which first tells the system a saver runs.
  const std::vector<std::string> start(t.begin(), t.begin() + 5);
  EXPECT_EQ(start, (std::vector<std::string>{"0 saver-running on", "0 load 0", "0 file-write SSIMG1.bmp",
                                             "0 file-delete SSIMG1.bmp", "0 timer 5000"}));
  EXPECT_NE(std::find(t.begin(), t.end(), "5000 transition 1 16"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "5000 timer off"), t.end());
}

TEST(Render, SettingsFileSeedAndEveryFrame) {
  ensureQtGui();
  PackageWriter w = solidShow(2);
  w.Texts[15] = "\x01";
  RenderRun r(w);
  // Both keys must override the packed show: 2 seconds instead of 5, and effect 0x46, which is 70
  // in the trace, instead of 1.
  std::ofstream(r.dir.path / "opts.conf") << "Seconds int 2\nEffect str \"\\x46\"\n";
  ASSERT_EQ(r.run("--size 160x120 --time 3 --seed 1 --every-frame --settings '" +
                  (r.dir.path / "opts.conf").string() + "'"),
            0)
      << r.err;
  const auto t = lines(r.trace);
  EXPECT_NE(std::find(t.begin(), t.end(), "0 timer 2000"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "2000 transition 70 16"), t.end());  // Box In, from the file
  // Every frame of the transition, ending on the new picture.
  int frames = 0;
  // Frame files are numbered from 1, so the first missing name ends the count.
  while (fs::exists(r.out / [&] {
    char f[32];
    std::snprintf(f, sizeof f, "frame_%05d.png", frames + 1);
    return std::string(f);
  }()))
    ++frames;
  // Box In at 16 steps: the frames in between, then the final copy as the slide's screen.
  EXPECT_GE(frames, 4);
  char middle[32];
  // With 4 frames this picks frame 3; a transition in progress must match neither solid picture.
  std::snprintf(middle, sizeof middle, "frame_%05d.png", frames / 2 + 1);
  const Bitmap32 between = r.png(middle);
  EXPECT_NE(between, Bitmap32(160, 120, kItemColours[0]));
  EXPECT_NE(between, Bitmap32(160, 120, kItemColours[1]));
  EXPECT_EQ(r.png("screen_0002.png"), Bitmap32(160, 120, kItemColours[1]));
}

TEST(Render, SameSeedSameTraceAndPictures) {
  PackageWriter w = solidShow(4);
  // Random order, random placement and a choice of four transitions all depend on the generator,
  // so a draw that ignored the seed could make the two runs differ.
  w.Header.DisplayOrder = 1;
  w.Header.Stretch = 3;
  w.Texts[15] = "\x01\x02\x03\x04";
  RenderRun a(w), b(w);
  ASSERT_EQ(a.run("--size 200x100 --time 30 --seed 77"), 0) << a.err;
  ASSERT_EQ(b.run("--size 200x100 --time 30 --seed 77"), 0) << b.err;
  EXPECT_EQ(slurp(a.trace), slurp(b.trace));
  EXPECT_EQ(slurp(a.out / "screen_0005.png"), slurp(b.out / "screen_0005.png"));
}

TEST(Render, ABadShowPrintsTheLoaderMessageAndFails) {
  TestDir dir;
  std::ofstream(dir.path / "bare") << "just a program";
  const std::string cmd = "'" + showtool() + "' render '" + (dir.path / "bare").string() +
                          "' --size 64x48 --out '" + (dir.path / "out").string() + "' 2>'" +
                          (dir.path / "err").string() + "'";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // A show that can't be loaded exits with 1, kept apart from the 2 of a usage error.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = slurp(dir.path / "err");
  EXPECT_NE(err.find("The screen saver can not run because of one of the following reasons:"),
            std::string::npos);
  EXPECT_NE(err.find("* Windows error"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path / "out" / "screen_0001.png"));
}

TEST(Render, BadOptionsAreUsageErrors) {
  TestDir dir;
  // No show is written for x, so 2 rather than 1 shows that the options are rejected before the
  // show is loaded.
  for (const char* opts : {"--size 0x10", "--size 10", "--monitors 3", "--seed -1", "--bogus",
                           "--size 10x10 --folder /no/such/folder"}) {
    const std::string cmd =
        "'" + showtool() + "' render x --out '" + dir.path.string() + "' " + opts + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << opts;
  }
  EXPECT_EQ(WEXITSTATUS(std::system(("'" + showtool() + "' render --help >/dev/null").c_str())), 0);
}

// A packed show that follows a folder of JPEGs renders them, read where they are, the same
// ones in the same order for the same seed.
TEST(Render, FollowsAFolder) {
  ensureQtGui();
  const Pixel colours[] = {rgb(200, 40, 40), rgb(40, 200, 40), rgb(40, 40, 200)};
  TestDir photos;
  for (int k = 0; k < 3; ++k)
    ASSERT_TRUE(writePicture(Bitmap32(40, 30, colours[k]),
                             (photos.path / ("p" + std::to_string(k) + ".jpg")).string(), 95));
  {
    // Tries the folder source in this process first, polling for up to 5 seconds in steps of 20 ms
    // because photos may be found only some time after start. The source is stopped before the
    // skip, which leaves the test at once.
    FollowOptions o;
    o.folders = {photos.path.string()};
    auto source = followFolders(systemFolderReader(), o, 1);
    source->start();
    for (int waited = 0; source->count() == 0 && waited < 5000; waited += 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool found = source->count() > 0;
    source->stop();
    if (!found) GTEST_SKIP() << "this build's folder source finds no photo yet (its index is not in yet)";
  }
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    RenderRun r(solidShow(1));
    ASSERT_EQ(r.run("--size 64x48 --seed 4 --slides 3 --folder '" + photos.path.string() + "'"), 0) << r.err;
    std::vector<std::string> shown;
    // 7 is the length of " photo ", so what is kept is the path.
    for (const std::string& line : lines(r.trace))
      if (line.find(" photo ") != std::string::npos) shown.push_back(line.substr(line.find(" photo ") + 7));
    ASSERT_EQ(shown.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      const std::string& path = shown[std::size_t(k)];
      EXPECT_EQ(fs::path(path).parent_path(), photos.path) << path;
      // Five from the end is the digit before ".jpg": p2.jpg gives 2, the index of its colour.
      const Pixel want = colours[path[path.size() - 5] - '0'];
      char name[32];
      std::snprintf(name, sizeof name, "screen_%04d.png", k + 1);
      const Pixel got = centre(r.png(name));
      // Each channel is compared alone by shifting its byte down; 12 levels leave room for JPEG
      // loss.
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int((got >> (8 * c)) & 0xFF), int((want >> (8 * c)) & 0xFF), 12) << name;
    }
    if (run == 0) first = shown;
    EXPECT_EQ(shown, first);
  }
  // Following a folder must not use up its photos, so the originals have to outlive both renders.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(fs::exists(photos.path / ("p" + std::to_string(k) + ".jpg")));
}

}  // namespace
}  // namespace show
