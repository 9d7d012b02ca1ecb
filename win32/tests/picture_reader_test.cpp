// Decoding through WIC into a caller's bitmap: the picture readPicture gives, reduced or
// whole, into memory that is reused, and nothing of a failed decode left behind; a photo
// stored sideways comes out upright, turned as the Linux reader turns it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PictureReader.h"
#include "graphics/Orientation.h"
#include "platform/PictureWriter.h"
#include "tests/support/ExifFiles.h"

namespace show {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const char* name) {
  return fs::temp_directory_path() / ("showtool-reader-" + std::to_string(GetCurrentProcessId()) + name);
}

TEST(PictureReader, DecodesIntoTheCallersBitmapAsReadPictureDoes) {
  Bitmap32 original(320, 240);
  for (int y = 0; y < original.height(); ++y)
    for (int x = 0; x < original.width(); ++x)
      original.setPixel(x, y, rgb(x & 255, (y * 3) & 255, (x ^ y) & 255));
  const fs::path file = scratch(".jpg");
  ASSERT_TRUE(writePicture(original, file.string(), 90).ok());
  Bitmap32 out(640, 480, kWhite);
  const Pixel* memory = out.data();
  for (const PictureSize box : {PictureSize{}, PictureSize{80, 60}}) {
    auto fresh = readPicture(file.string(), box);
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    const Status s = readPictureInto(file.string(), out, box);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(out == fresh.value()) << box.width;
    EXPECT_EQ(out.data(), memory) << "the bitmap's memory was large enough";
  }
  // Cut after its first bytes: an error, and the bitmap holds no picture.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  in.close();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, 30);
  EXPECT_FALSE(readPictureInto(file.string(), out).ok());
  EXPECT_TRUE(out.empty());
  fs::remove(file);
}

TEST(PictureReader, TurnsAPhotoUprightByItsExifOrientation) {
  // Four quarters of four colours: any turn or mirror moves them somewhere else.
  Bitmap32 stored(64, 32, rgb(200, 30, 30));
  stored.fillRect(Rect::fromSize(32, 0, 32, 16), rgb(30, 200, 30));
  stored.fillRect(Rect::fromSize(0, 16, 32, 16), rgb(30, 30, 200));
  stored.fillRect(Rect::fromSize(32, 16, 32, 16), rgb(220, 220, 40));
  const fs::path plain = scratch("-plain.jpg"), turned = scratch("-turned.jpg");
  ASSERT_TRUE(writePicture(stored, plain.string(), 95).ok());
  auto asStored = readPicture(plain.string());
  ASSERT_TRUE(asStored.ok()) << asStored.error();
  std::ifstream in(plain, std::ios::binary);
  const std::string jpeg{std::istreambuf_iterator<char>(in), {}};
  in.close();
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    std::ofstream(turned, std::ios::binary | std::ios::trunc) << jpegWithExif(jpeg, orientation);
    const bool swap = orientationSwapsSides(orientation);
    auto info = readPictureInfo(turned.string());
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->width, swap ? 32 : 64);
    EXPECT_EQ(info->height, swap ? 64 : 32);
    auto upright = readPicture(turned.string());
    ASSERT_TRUE(upright.ok()) << upright.error();
    EXPECT_TRUE(upright.value() == orientPicture(asStored.value(), orientation));
    // Reduced while decoding, the box being given upright.
    auto reduced = readPicture(turned.string(), swap ? PictureSize{16, 32} : PictureSize{32, 16});
    ASSERT_TRUE(reduced.ok()) << reduced.error();
    EXPECT_EQ(reduced->width(), swap ? 16 : 32);
  }
  fs::remove(plain);
  fs::remove(turned);
}

}  // namespace
}  // namespace show
