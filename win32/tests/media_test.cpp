// The MCI media device under Wine (which has no sound device on the test machine): every
// call returns, a file that cannot be opened fails at once without a notification, and
// the reports of a play command come from the message loop, once, in the order promised:
// superseded by the next play, aborted by a close, never a stale report of an earlier one.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/win32/Win32Media.h"
#include "win32/tests/Pump.h"

namespace show {
namespace {

namespace fs = std::filesystem;

// A tenth of a second of 8-bit mono silence.
fs::path writeWave(const fs::path& file) {
  const std::uint32_t rate = 8000, samples = 800;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4), u32(36 + samples), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate),
      u32(rate), u16(1), u16(8), out.write("data", 4), u32(samples);
  out << std::string(samples, char(0x80));
  return file;
}

// A half-second uncompressed AVI of `frames` 16 x 12 frames at 10 per second, stored
// top-down (negative height), as some encoders write raw video.
fs::path writeAvi(const fs::path& file, std::uint32_t frames = 5) {
  const std::int32_t w = 16, h = 12;
  const std::uint32_t frameBytes = std::uint32_t(w) * h * 3;
  std::string b;
  auto u32 = [&](std::uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  auto tag = [&](const char* t) { b.append(t, 4); };
  auto patch = [&](std::size_t at) {  // the size field at `at` covers what follows it
    const std::uint32_t n = std::uint32_t(b.size() - at - 4);
    std::memcpy(&b[at], &n, 4);
  };
  tag("RIFF");
  const std::size_t riff = b.size();
  u32(0);
  tag("AVI ");
  tag("LIST");
  const std::size_t hdrl = b.size();
  u32(0);
  tag("hdrl");
  tag("avih");
  u32(56);
  u32(100000);
  u32(frameBytes * 10);
  u32(0);
  u32(0x10);
  u32(frames);
  u32(0);
  u32(1);
  u32(frameBytes);
  u32(w);
  u32(h);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  tag("LIST");
  const std::size_t strl = b.size();
  u32(0);
  tag("strl");
  tag("strh");
  u32(56);
  tag("vids");
  tag("DIB ");
  u32(0);
  u16(0);
  u16(0);
  u32(0);
  u32(1);
  u32(10);
  u32(0);
  u32(frames);
  u32(frameBytes);
  u32(0xFFFFFFFFu);
  u32(0);
  u16(0);
  u16(0);
  u16(std::uint16_t(w));
  u16(std::uint16_t(h));
  tag("strf");
  u32(40);
  u32(40);
  u32(std::uint32_t(w));
  u32(std::uint32_t(-h));
  u16(1);
  u16(24);
  u32(0);
  u32(frameBytes);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  patch(strl);
  patch(hdrl);
  tag("LIST");
  const std::size_t movi = b.size();
  u32(0);
  tag("movi");
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t i = 0; i < frames; ++i) {
    offsets.push_back(std::uint32_t(b.size() - (movi + 4)));
    tag("00db");
    u32(frameBytes);
    b.append(frameBytes, char(i * 40));
  }
  patch(movi);
  tag("idx1");
  u32(16 * frames);
  for (std::uint32_t off : offsets) {
    tag("00db");
    u32(0x10);
    u32(off);
    u32(frameBytes);
  }
  patch(riff);
  std::ofstream(file, std::ios::binary).write(b.data(), std::streamsize(b.size()));
  return file;
}

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("media_test_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir_);
    wave_ = writeWave(dir_ / "melody.wav").string();
    media_.onNotify = [this](MediaNotifyValue v) { reports_.push_back(v); };
  }
  void TearDown() override {
    media_.close();
    pump(50);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Waits until `count` reports have come, or `ms` has passed.
  void waitFor(std::size_t count, int ms) {
    for (int t = 0; t < ms && reports_.size() < count; t += 20) pump(20);
  }

  fs::path dir_;
  std::string wave_;
  Win32MediaPlayer media_;
  std::vector<MediaNotifyValue> reports_;
};

TEST_F(MediaTest, AFileThatCannotBeOpenedFailsWithoutANotification) {
  for (const std::string& file : {(dir_ / "missing.wav").string(), (dir_ / "melody.xyz").string()}) {
    if (file.ends_with(".xyz")) std::ofstream(file) << "not media";
    EXPECT_FALSE(media_.open(file).ok()) << file;
    EXPECT_TRUE(media_.fileName().empty());
    EXPECT_FALSE(media_.play(true).ok()) << "nothing is open";
  }
  pump(300);
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(media_.displayRect().isEmpty());
}

// Nor is the first picture of a play command reported once its file is closed.
TEST_F(MediaTest, CloseAbortsTheWaitingPlayOnceAndFromTheLoop) {
  if (!media_.open(wave_).ok()) GTEST_SKIP() << "no MCI device for .wav here";
  EXPECT_EQ(media_.fileName(), wave_);
  EXPECT_TRUE(media_.displayRect().isEmpty()) << "a sound has no pictures";
  int firstFrames = 0;
  media_.onFirstFrame = [&] { ++firstFrames; };
  if (!media_.play(true).ok()) GTEST_SKIP() << "the wave device refuses to play";
  media_.close();
  EXPECT_TRUE(reports_.empty()) << "never reported inside the call";
  pump(1000);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], MediaNotifyValue::Aborted);
  EXPECT_EQ(firstFrames, 0);
}

TEST_F(MediaTest, ASecondPlaySupersedesTheFirstAndOnlyItsOwnEndFollows) {
  if (!media_.open(wave_).ok()) GTEST_SKIP() << "no MCI device for .wav here";
  if (!media_.play(true).ok()) GTEST_SKIP() << "the wave device refuses to play";
  ASSERT_TRUE(media_.play(true).ok());
  waitFor(2, 3000);
  ASSERT_GE(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], MediaNotifyValue::Superseded);
  // The second play ends by itself: played through, or failed for want of a sound device.
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_TRUE(reports_[1] == MediaNotifyValue::Successful || reports_[1] == MediaNotifyValue::Failure);
  pump(300);
  EXPECT_EQ(reports_.size(), 2u) << "no late report of the first play";
}

TEST_F(MediaTest, TheNextMelodyIsNotEndedByTheLastOnesLateReport) {
  if (!media_.open(wave_).ok()) GTEST_SKIP() << "no MCI device for .wav here";
  if (!media_.play(true).ok()) GTEST_SKIP() << "the wave device refuses to play";
  // As the playlist does: close, open the next file (MCI may give it the same device id),
  // play it with notify.
  media_.close();
  ASSERT_TRUE(media_.open(wave_).ok());
  ASSERT_TRUE(media_.play(true).ok());
  waitFor(2, 3000);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0], MediaNotifyValue::Aborted);
  EXPECT_NE(reports_[1], MediaNotifyValue::Aborted) << "the first play's abort is not reported twice";
}

// The panel stays hidden here, as the show keeps it until the first picture: the clip still
// moves on, says so once, and tells its length and position on the way.
TEST_F(MediaTest, AVideoPlaysInItsPanelToTheEndWithoutASoundDevice) {
  const std::string clip = writeAvi(dir_ / "clip.avi").string();
  if (!media_.open(clip).ok()) GTEST_SKIP() << "no MCI device for .avi here";
  EXPECT_EQ(media_.displayRect(), Rect(0, 0, 16, 12)) << "the native size, also of a top-down picture";
  EXPECT_EQ(media_.lengthMs(), 500);
  EXPECT_EQ(media_.positionMs(), 0);
  int firstFrames = 0;
  std::int64_t positionAtFirstFrame = -1;
  media_.onFirstFrame = [&] {
    ++firstFrames;
    positionAtFirstFrame = media_.positionMs();
  };
  HWND main =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 160, 120, nullptr, nullptr, nullptr, nullptr);
  {
    Win32VideoPanel panel(main);
    panel.setBounds(Rect(0, 0, 160, 120));
    media_.setDisplay(&panel);
    media_.setDisplayRect(Rect(0, 0, 160, 120));
    ASSERT_TRUE(media_.play(true).ok());
    waitFor(1, 5000);
    ASSERT_EQ(reports_.size(), 1u) << "the end of the video is reported";
    EXPECT_EQ(reports_[0], MediaNotifyValue::Successful);
    EXPECT_EQ(firstFrames, 1);
    EXPECT_GT(positionAtFirstFrame, 0);
    media_.setDisplay(nullptr);
    media_.close();
  }
  DestroyWindow(main);
}

}  // namespace
}  // namespace show
