// Decoding into a caller's bitmap: the same pictures and errors as a fresh decode, the
// caller's memory reused, and nothing of a failed decode left to be taken for a picture.
#include <gtest/gtest.h>

#include <string>

#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "support/ExifFiles.h"
#include "support/FileFixture.h"

using namespace show;

namespace {

// Smooth colours with a fine texture, so every JPEG block has detail to get wrong.
Bitmap32 textured(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, rgb((x * 3 + y) & 255, (y * 5) & 255, (x ^ y) & 255));
  return b;
}

class DecodeIntoTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(writePicture(textured(320, 240), path("plain.jpg"), 90).ok());
    ASSERT_TRUE(writePicture(textured(321, 241), path("odd.jpg"), 90).ok());
    ASSERT_TRUE(writePicture(textured(160, 120), path("small.png")).ok());
    const std::string jpeg = bytesOf(path("plain.jpg"));
    writeBytes("turned6.jpg", jpegWithExif(jpeg, 6));
    writeBytes("turned3.jpg", jpegWithExif(jpeg, 3));
    cut_ = writeBytes("cut.jpg", jpeg.substr(0, jpeg.size() * 3 / 4));
  }
  std::string cut_;
};

TEST_F(DecodeIntoTest, GivesWhatAFreshDecodeGivesWhateverTheBitmapHeld) {
  const struct {
    const char* file;
    PictureSize box;
  } cases[] = {
      {"plain.jpg", {}},         {"plain.jpg", {80, 60}},     {"odd.jpg", {100, 100}}, {"turned6.jpg", {}},
      {"turned6.jpg", {60, 80}}, {"turned3.jpg", {160, 120}}, {"small.png", {}},
  };
  for (const auto& c : cases) {
    const std::string file = path(c.file);
    Result<Bitmap32> fresh = readPicture(file, c.box);
    ASSERT_TRUE(fresh.ok()) << c.file << ": " << fresh.error();
    // Empty, larger than the picture, smaller, and the very same picture already there.
    for (Bitmap32 out : {Bitmap32(), Bitmap32(1000, 900, kWhite), Bitmap32(7, 5, kWhite), fresh.value()}) {
      const Status s = readPictureInto(file, out, c.box);
      ASSERT_TRUE(s.ok()) << c.file << ": " << s.error();
      EXPECT_TRUE(out == fresh.value()) << c.file << " box " << c.box.width << "x" << c.box.height;
    }
  }
}

TEST_F(DecodeIntoTest, ReusesTheBitmapsMemory) {
  Bitmap32 out;
  ASSERT_TRUE(readPictureInto(path("plain.jpg"), out).ok());
  const Pixel* memory = out.data();
  // The same size again, and a smaller picture: no new memory.
  ASSERT_TRUE(readPictureInto(path("plain.jpg"), out).ok());
  EXPECT_EQ(out.data(), memory);
  ASSERT_TRUE(readPictureInto(path("plain.jpg"), out, {80, 60}).ok());
  EXPECT_EQ(out.width(), 80);
  EXPECT_EQ(out.data(), memory);
}

TEST_F(DecodeIntoTest, AFailedDecodeLeavesNoPicture) {
  const std::string cases[] = {cut_, path("missing.jpg"), writeBytes("garbage.jpg", std::string(400, 'x')),
                               writeBytes("head.jpg", bytesOf(path("plain.jpg")).substr(0, 30))};
  for (const std::string& file : cases) {
    Bitmap32 out = textured(320, 240);  // a good picture from before
    const Status s = readPictureInto(file, out);
    Result<Bitmap32> fresh = readPicture(file);
    ASSERT_FALSE(s.ok()) << file;
    ASSERT_FALSE(fresh.ok()) << file;
    EXPECT_EQ(s.error(), fresh.error());
    EXPECT_TRUE(out.empty()) << file;
    // The bitmap stays usable for the next picture.
    ASSERT_TRUE(readPictureInto(path("plain.jpg"), out).ok());
    EXPECT_EQ(out.width(), 320);
  }
  Bitmap32 out;
  const Status s = readPictureInto(cut_, out);
  EXPECT_NE(s.error().find("truncated"), std::string::npos) << s.error();
}

}  // namespace
