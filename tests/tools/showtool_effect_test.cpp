// `showtool effect` end to end: the frames it writes are the engine's frames, and the abort
// and instant-copy paths behave as on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/PictureReader.h"
#include "platform/qt/QtRuntime.h"

namespace {

namespace fs = std::filesystem;

// Result of one tool run. status is the wait status from pclose, so only a comparison with 0 is
// meaningful; it stays -1 when SHOWTOOL is unset or popen fails.
struct ToolRun {
  int status = -1;
  std::string out;
};

// The shell splits args into options, while both paths stand in single quotes: spaces in them are
// fine, a single quote is not. Errors are discarded, so out holds standard output alone.
ToolRun showtool(const char* args, const fs::path& out) {
  const char* tool = std::getenv("SHOWTOOL");
  if (!tool) return {};
  ToolRun r;
  std::string cmd = "'";
  cmd += tool;
  cmd += "' effect ";
  cmd += args;
  cmd += " --out '";
  cmd += out.string();
  cmd += "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  // pclose waits for the tool to end, so its files can be checked as soon as this returns.
  r.status = pclose(p);
  return r;
}

int countFrames(const fs::path& dir) {
  int n = 0;
  // rfind at position 0 is a prefix test whose bool adds 0 or 1, so final.png is not counted. The
  // iterator throws when dir is missing.
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("frame_", 0) == 0;
  return n;
}

class ShowtoolEffect : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("SHOWTOOL")) GTEST_SKIP() << "SHOWTOOL not set";
    // Process id and test name keep tests running at the same time out of each other's directory.
    std::string name = "showtool-effect-";
    name += std::to_string(::getpid());
    name += '-';
    name += ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fs::temp_directory_path() / name;
    // Clears leftovers but creates nothing; the tool has to make the directory itself.
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ShowtoolEffect, WritesOneFilePerFrameAndTheFinalPicture) {
  const ToolRun r = showtool("--effect 5 --steps 4 --size 80x60", dir);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "4\n");
  EXPECT_EQ(countFrames(dir), 4);
  ASSERT_TRUE(show::ensureQtGui());
  auto last = show::readPicture((dir / "frame_0004.png").string());
  auto final = show::readPicture((dir / "final.png").string());
  ASSERT_TRUE(last.ok() && final.ok());
  EXPECT_EQ(final.value().width(), 80);
  EXPECT_EQ(last.value(), final.value());  // the slide has arrived in its last frame
  // Without this check, a run whose frames all showed the final picture would pass.
  auto first = show::readPicture((dir / "frame_0001.png").string());
  ASSERT_TRUE(first.ok());
  EXPECT_NE(first.value(), final.value());
}

TEST_F(ShowtoolEffect, AbortAfterStopsWithinOneMoreFrame) {
  const ToolRun r = showtool("--effect 23 --steps 50 --size 50x40 --abort-after 3", dir);
  ASSERT_EQ(r.status, 0);
  const int frames = std::atoi(r.out.c_str());
  // The abort may let one frame more through, so 3 or 4 of the 50 steps are accepted.
  EXPECT_GE(frames, 3);
  EXPECT_LE(frames, 4);
  EXPECT_EQ(countFrames(dir), frames);
  EXPECT_TRUE(fs::exists(dir / "final.png"));
}

TEST_F(ShowtoolEffect, InstantCopyWritesOnlyTheFinalPicture) {
  const ToolRun r = showtool("--effect 0 --steps 4 --size 50x40", dir);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0\n");
  EXPECT_EQ(countFrames(dir), 0);
  EXPECT_TRUE(fs::exists(dir / "final.png"));
}

TEST_F(ShowtoolEffect, RefusesBadArguments) {
  // In turn: zero steps, a size without height, no effect, a negative frame time, an effect that
  // is not a number.
  for (const char* args :
       {"--effect 5 --steps 0 --size 50x40", "--effect 5 --steps 4 --size 50", "--steps 4 --size 50x40",
        "--effect 5 --steps 4 --size 50x40 --frame-time -1", "--effect x --steps 4 --size 50x40"}) {
    const ToolRun r = showtool(args, dir);
    EXPECT_NE(r.status, 0) << args;
    EXPECT_FALSE(fs::exists(dir / "final.png")) << args;
  }
}

}  // namespace
