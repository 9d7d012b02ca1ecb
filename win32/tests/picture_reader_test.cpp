// Decoding through WIC into a caller's bitmap: the picture readPicture gives, reduced or
// whole, into memory that is reused, and nothing of a failed decode left behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"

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

}  // namespace
}  // namespace show
