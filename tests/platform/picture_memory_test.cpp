// Pictures decoded from memory: the same result as from a file, for every seed picture of
// the fuzz corpus; and the pictures the fuzzer found faults with, each a named case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/PictureReader.h"
#include "platform/qt/QtPictureReader.h"
#include "platform/qt/QtRuntime.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool samePixels(const Bitmap32& a, const Bitmap32& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

TEST(PictureFromMemory, DecodesEverySeedAsTheFileReaderDoes) {
  ensureQtGui();
  int seen = 0;
  for (const auto& dir : fs::directory_iterator(fs::path(SHOW_SOURCE_DIR) / "fuzz" / "corpus")) {
    if (dir.path().filename().string().rfind("picture_", 0) != 0) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      const std::string bytes = readAll(file.path());
      for (PictureSize box : {PictureSize{}, PictureSize{4, 4}}) {
        auto fromFile = readPicture(file.path().string(), box);
        auto fromMemory = readPictureData(bytes.data(), bytes.size(), box);
        ASSERT_TRUE(fromFile.ok()) << file.path() << ": " << fromFile.error();
        ASSERT_TRUE(fromMemory.ok()) << file.path() << ": " << fromMemory.error();
        EXPECT_TRUE(samePixels(fromFile.value(), fromMemory.value())) << file.path();
      }
      auto info = readPictureInfoData(bytes.data(), bytes.size());
      ASSERT_TRUE(info.ok()) << file.path() << ": " << info.error();
      EXPECT_GT(info->width, 0);
      ++seen;
    }
  }
  EXPECT_GE(seen, 6);
}

// Pictures the fuzzer found a fault with (tests/fixtures/fuzz/picture/). Each reads the
// same from memory and from its file (under the sanitizers, the fault itself would stop
// the test): refused with a reason, or decoded no larger than the size the limit was
// checked against.
TEST(PictureFromMemory, FuzzFindings) {
  ensureQtGui();
  const struct {
    const char* file;
    const char* refusal;  // nullptr: the picture decodes
  } cases[] = {
      // Width, height and depth multiplied past 64 bits while sizing the rows.
      {"bmp-row-size-overflow.bmp", "BMP header"},
      // 107 bytes the reader took for a blank 19778 x 3072 picture.
      {"bmp-header-of-unknown-size.bmp", "BMP header of unknown size"},
      // A chunk declaring about a gigabyte, which the PNG library allocated up front.
      {"png-chunk-past-the-end.png", "PNG chunk runs past the end"},
      // The reader reported the 12 x 12 frame; the picture decoded 12552 x 12.
      {"gif-screen-wider-than-its-frame.gif", nullptr},
      // The same with a 65535 x 65535 screen: refused before decoding.
      {"gif-screen-over-the-size-limit.gif", "over the size limit"},
      // 16-bit BMP whose bit masks put alpha into the decoded pixels.
      {"bmp-bitfields-with-alpha.bmp", nullptr},
      // 288 bytes declaring 64257 samples per pixel: the TIFF library sized its strip
      // buffer from that and took over 20 GB.
      {"tiff-thousands-of-samples.tif", "samples"},
      // A HEIF holding an AV1 picture of 20 x 12 under a header of 16 x 12: the image
      // library handed over the larger picture.
      {"heif-larger-than-its-header.heif", "larger than its header"},
      // A grid of one HEVC tile declaring 30 x 16 under a header of 24 x 16: the phone
      // photo's path (the decoder's own planes) handed over the larger picture.
      {"heif-grid-larger-than-its-header.heic", "larger than its header"},
  };
  for (const auto& c : cases) {
    const fs::path file = fs::path(SHOW_SOURCE_DIR) / "tests" / "fixtures" / "fuzz" / "picture" / c.file;
    const std::string bytes = readAll(file);
    ASSERT_FALSE(bytes.empty()) << file;
    auto fromFile = readPicture(file.string());
    auto fromMemory = readPictureData(bytes.data(), bytes.size());
    EXPECT_EQ(fromFile.ok(), fromMemory.ok()) << c.file;
    if (c.refusal) {
      ASSERT_FALSE(fromFile.ok()) << c.file;
      EXPECT_NE(fromFile.error().find(c.refusal), std::string::npos) << c.file << ": " << fromFile.error();
      continue;
    }
    ASSERT_TRUE(fromFile.ok()) << c.file << ": " << fromFile.error();
    auto info = readPictureInfo(file.string());
    ASSERT_TRUE(info.ok()) << c.file;
    EXPECT_LE(fromFile->width(), info->width) << c.file;
    EXPECT_LE(fromFile->height(), info->height) << c.file;
    for (int y = 0; y < fromFile->height(); ++y)
      for (int x = 0; x < fromFile->width(); ++x)
        ASSERT_EQ(fromFile->pixel(x, y) >> 24, 0xFFu) << c.file << " is not opaque at " << x << "," << y;
  }
}

}  // namespace
