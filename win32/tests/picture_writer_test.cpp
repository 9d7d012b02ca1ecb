// Pictures written through WIC (what showtool pack --fit re-encodes with on Windows), read
// back through WIC: the lossless formats keep every pixel, JPEG stays close, and the
// formats WIC cannot write for us are refused without leaving a file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"

namespace show {
namespace {

namespace fs = std::filesystem;

// The factors keep each channel within its byte at this size: the largest red is 36 * 7 = 252,
// green 20 * 12 = 240 and blue (36 + 20) * 4 = 224. A larger bitmap would let the blue or green
// sum carry into the channel above it.
Bitmap32 pattern() {
  Bitmap32 b(37, 21, 0xFF000000u);
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      b.setPixel(x, y, 0xFF000000u | Pixel(x * 7) << 16 | Pixel(y * 12) << 8 | Pixel((x + y) * 4));
  return b;
}

fs::path scratch(const char* name) {
  // The process id keeps test runs side by side out of each other's files. The name passed in is
  // only a suffix, so ".png" also becomes the file's extension.
  return fs::temp_directory_path() / ("showtool-writer-" + std::to_string(GetCurrentProcessId()) + name);
}

TEST(PictureWriter, LosslessFormatsKeepEveryPixel) {
  const Bitmap32 original = pattern();
  for (const char* name : {".png", ".bmp", ".tif"}) {
    const fs::path file = scratch(name);
    ASSERT_TRUE(writePicture(original, file.string()).ok()) << name;
    auto back = readPicture(file.string());
    // Removed before the checks, because a failing ASSERT leaves the test at once and would leave
    // the file behind.
    fs::remove(file);
    ASSERT_TRUE(back.ok()) << name << ": " << back.error();
    ASSERT_EQ(back->width(), original.width()) << name;
    ASSERT_EQ(back->height(), original.height()) << name;
    for (int y = 0; y < original.height(); ++y)
      for (int x = 0; x < original.width(); ++x)
        ASSERT_EQ(back->pixel(x, y), original.pixel(x, y)) << name << " at " << x << "," << y;
  }
}

TEST(PictureWriter, JpegStaysClose) {
  const Bitmap32 original = pattern();
  const fs::path file = scratch(".jpg");
  ASSERT_TRUE(writePicture(original, file.string(), 95).ok());
  auto back = readPicture(file.string());
  fs::remove(file);
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_EQ(back->width(), original.width());
  // One pixel near the middle stands for the picture. The pattern gives it red 126, green 120 and
  // blue 112, and each may come back up to 24 away.
  const int x = 18, y = 10;
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(int(back->pixel(x, y) >> shift & 0xFF), int(original.pixel(x, y) >> shift & 0xFF), 24);
}

TEST(PictureWriter, RefusesWhatItCannotWrite) {
  for (const char* name : {".gif", ".ico", ".webp"}) {
    const fs::path file = scratch(name);
    const Status s = writePicture(pattern(), file.string());
    EXPECT_FALSE(s.ok()) << name;
    EXPECT_FALSE(fs::exists(file)) << name;
  }
}

}  // namespace
}  // namespace show
