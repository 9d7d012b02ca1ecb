// Picture decoding by extension, the bomb limit, orientation, reduced decoding, and the
// writers the tools and the wallpaper use.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/BmpWriter.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "platform/qt/QtRuntime.h"
#include "support/FileFixture.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

constexpr Pixel kRed = rgb(220, 30, 30), kGreen = rgb(30, 200, 40), kBlue = rgb(20, 40, 210),
                kYellow = rgb(240, 230, 20);

// 40 x 30 in four flat quadrants: red, green / blue, yellow.
Bitmap32 quadrants(int w = 40, int h = 30) {
  Bitmap32 b(w, h);
  b.fillRect({0, 0, w / 2, h / 2}, kRed);
  b.fillRect({w / 2, 0, w, h / 2}, kGreen);
  b.fillRect({0, h / 2, w / 2, h}, kBlue);
  b.fillRect({w / 2, h / 2, w, h}, kYellow);
  return b;
}

bool near(Pixel a, Pixel b, int tolerance) {
  auto d = [&](unsigned x, unsigned y) { return std::abs(int(x) - int(y)) <= tolerance; };
  return alphaOf(a) == alphaOf(b) && d(redOf(a), redOf(b)) && d(greenOf(a), greenOf(b)) &&
         d(blueOf(a), blueOf(b));
}

class DecodeTest : public FileFixture {};

struct FormatCase {
  const char* ext;
  int tolerance;  // 0 for lossless formats; GIF's palette is built at 5 bits per channel
};

class DecodeFormatTest : public DecodeTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DecodeFormatTest, RoundTripsEveryExtension) {
  const FormatCase c = GetParam();
  const std::string file = path(std::string("q.") + c.ext);
  ASSERT_TRUE(writePicture(quadrants(), file, 95).ok());
  ASSERT_TRUE(isPictureExtension(c.ext));

  Result<Bitmap32> r = readPicture(file);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->width(), 40);
  ASSERT_EQ(r->height(), 30);
  // Sample each quadrant away from its edges (JPEG smears across them).
  EXPECT_TRUE(near(r->pixel(5, 5), kRed, c.tolerance)) << std::hex << r->pixel(5, 5);
  EXPECT_TRUE(near(r->pixel(34, 5), kGreen, c.tolerance)) << std::hex << r->pixel(34, 5);
  EXPECT_TRUE(near(r->pixel(5, 24), kBlue, c.tolerance)) << std::hex << r->pixel(5, 24);
  EXPECT_TRUE(near(r->pixel(34, 24), kYellow, c.tolerance)) << std::hex << r->pixel(34, 24);

  Result<PictureInfo> info = readPictureInfo(file);
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(info->width, 40);
  EXPECT_EQ(info->height, 30);

  // A file cut in half is an error, not half a picture.
  const std::string whole = bytesOf(file);
  const std::string cut = writeBytes(std::string("cut.") + c.ext, whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(readPicture(cut).ok()) << c.ext;
}

INSTANTIATE_TEST_SUITE_P(Extensions, DecodeFormatTest,
                         ::testing::Values(FormatCase{"bmp", 0}, FormatCase{"ico", 0}, FormatCase{"jpg", 12},
                                           FormatCase{"jpeg", 12}, FormatCase{"png", 0}, FormatCase{"gif", 8},
                                           FormatCase{"tif", 0}, FormatCase{"tiff", 0}),
                         [](const auto& info) { return std::string(info.param.ext); });

TEST_F(DecodeTest, JpegCutInsideItsImageDataIsAnError) {
  // The JPEG library fills a picture whose data ends early with grey and calls it a
  // warning; the reader must report it. (Cut in half, the small fixtures above lose their
  // tables and fail louder.)
  Bitmap32 src = quadrants(320, 240);
  for (int y = 0; y < 240; y += 3)
    for (int x = (y * 7) % 5; x < 320; x += 5) src.setPixel(x, y, rgb(x & 255, y, 128));
  ASSERT_TRUE(writePicture(src, path("whole.jpg"), 95).ok());
  const std::string whole = bytesOf(path("whole.jpg"));
  ASSERT_TRUE(readPicture(path("whole.jpg")).ok());
  Result<Bitmap32> cut = readPicture(writeBytes("cut.jpg", whole.substr(0, whole.size() * 3 / 4)));
  ASSERT_FALSE(cut.ok());
  EXPECT_NE(cut.error().find("truncated"), std::string::npos) << cut.error();
  // The next decode on the thread starts clean.
  EXPECT_TRUE(readPicture(path("whole.jpg")).ok());
}

TEST_F(DecodeTest, ExtensionIsMatchedWithoutRegardToCase) {
  const std::string file = path("UPPER.JPG");
  ASSERT_TRUE(writePicture(quadrants(), path("upper.jpg")).ok());
  fs::rename(path("upper.jpg"), file);
  EXPECT_TRUE(readPicture(file).ok());
  EXPECT_TRUE(isPictureExtension(".Tiff"));
  EXPECT_TRUE(isPictureExtension("PNG"));
}

TEST_F(DecodeTest, FailuresAreErrorsNotCrashes) {
  ASSERT_TRUE(writePicture(quadrants(), path("real.png")).ok());
  const std::string png = bytesOf(path("real.png"));
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"missing file", path("missing.png")},
      {"empty file", writeBytes("empty.jpg", "")},
      {"garbage", writeBytes("garbage.gif", std::string(300, '\x5a'))},
      {"metafile", writeBytes("art.wmf", std::string("\xd7\xcd\xc6\x9a", 4) + std::string(200, '\0'))},
      {"header only", writeBytes("head.png", png.substr(0, 40))},
  };
  for (const auto& c : cases) {
    Result<Bitmap32> r = readPicture(c.file);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_FALSE(r.error().empty()) << c.what;
  }
  EXPECT_FALSE(isPictureExtension(".swf"));
  EXPECT_FALSE(isPictureExtension(""));
}

TEST_F(DecodeTest, ContentDecidesTheFormatNotTheName) {
  ASSERT_TRUE(writePicture(quadrants(), path("real.png")).ok());
  const std::string png = bytesOf(path("real.png"));
  for (const char* name : {"liar.jpg", "clip.swf", "noext", "photo.heic"}) {
    Result<Bitmap32> r = readPicture(writeBytes(name, png));
    ASSERT_TRUE(r.ok()) << name << ": " << r.error();
    EXPECT_EQ(r->pixel(0, 0), kRed) << name;
    EXPECT_EQ(r->pixel(39, 29), kYellow) << name;
  }
}

std::string pngChunk(const std::string& typeAndData) {
  std::string out;
  const std::size_t len = typeAndData.size() - 4;
  for (int s = 24; s >= 0; s -= 8) out += char((len >> s) & 255);
  out += typeAndData;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), uInt(typeAndData.size()));
  for (int s = 24; s >= 0; s -= 8) out += char((crc >> s) & 255);
  return out;
}

// A PNG claiming w x h whose pixel data is one empty IDAT chunk.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  std::string ihdr = "IHDR";
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr += char((v >> s) & 255);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  return "\x89PNG\r\n\x1a\n" + pngChunk(ihdr) + pngChunk("IDAT") + pngChunk("IEND");
}

// A BMP header claiming w x h at 24 bits and no pixels.
std::string bmpHeader(std::int32_t w, std::int32_t h) {
  std::string b(54, '\0');
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 255);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  b[26] = 1;
  b[28] = 24;
  return b;
}

TEST_F(DecodeTest, BombHeadersAreRefusedBeforeDecoding) {
  // Every file holds a header and no pixels. Over the pixel cap the header alone decides
  // ("size limit"); under it, a small file declaring tens of megapixels is refused for its
  // pixels per byte; a size under the ratio's floor reads fine and the missing data fails
  // the decode.
  const char* kCap = "size limit";
  const char* kRatio = "more pixels than its data can hold";
  const struct {
    const char* what;
    std::string file;
    const char* refusal;  // nullptr: the header is accepted
  } cases[] = {
      {"PNG 9460 x 9460", writeBytes("bomb.png", pngHeader(9460, 9460)), kCap},
      {"PNG 9459 x 9459, under the cap", writeBytes("edge.png", pngHeader(9459, 9459)), kRatio},
      {"PNG 120000 x 1000", writeBytes("wide.png", pngHeader(120000, 1000)), kCap},
      {"BMP 10000 x 10000", writeBytes("bomb.bmp", bmpHeader(10000, 10000)), kCap},
      {"BMP 10000 x -10000 (top-down)", writeBytes("bomb2.bmp", bmpHeader(10000, -10000)), kCap},
      {"BMP 9000 x 9000", writeBytes("big.bmp", bmpHeader(9000, 9000)), kRatio},
      {"BMP 4000 x 4000, under the ratio's floor", writeBytes("floor.bmp", bmpHeader(4000, 4000)), nullptr},
  };
  for (const auto& c : cases) {
    Result<PictureInfo> info = readPictureInfo(c.file);
    EXPECT_EQ(info.ok(), c.refusal == nullptr) << c.what << ": " << info.error();
    Result<Bitmap32> r = readPicture(c.file);
    ASSERT_FALSE(r.ok()) << c.what;
    if (c.refusal)
      EXPECT_NE(r.error().find(c.refusal), std::string::npos) << c.what << ": " << r.error();
    else
      EXPECT_EQ(r.error().find(kCap), std::string::npos) << c.what << ": " << r.error();
  }
  // Sides over a million pixels are refused by the PNG library itself already.
  EXPECT_FALSE(readPicture(writeBytes("long.png", pngHeader(1000001, 1))).ok());
}

// Puts an Exif APP1 segment with the given orientation right after a JPEG's SOI marker.
std::string withOrientation(const std::string& jpeg, int orientation) {
  std::string tiff = std::string("II*\0\x08\0\0\0", 8);
  tiff += std::string("\x01\0", 2);                      // one IFD entry
  tiff += std::string("\x12\x01\x03\0\x01\0\0\0", 8);    // 0x0112 Orientation, SHORT, 1
  tiff += char(orientation) + std::string("\0\0\0", 3);  // its value
  tiff += std::string("\0\0\0\0", 4);                    // no next IFD
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const std::size_t len = payload.size() + 2;
  std::string app1 = "\xFF\xE1";
  app1 += char(len >> 8);
  app1 += char(len & 255);
  return jpeg.substr(0, 2) + app1 + payload + jpeg.substr(2);
}

TEST_F(DecodeTest, TopDownBmpIsRead) {
  // Negative height: the first stored row is the top one.
  std::string file = bmpHeader(2, -2);
  file += std::string("\x03\x02\x01\x06\x05\x04\0\0", 8);  // top row, padded to 8
  file += std::string("\x09\x08\x07\x0c\x0b\x0a\0\0", 8);
  Result<Bitmap32> r = readPicture(writeBytes("topdown.bmp", file));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->width(), 2);
  ASSERT_EQ(r->height(), 2);
  EXPECT_EQ(r->pixel(0, 0), rgb(1, 2, 3));
  EXPECT_EQ(r->pixel(1, 1), rgb(10, 11, 12));
}

TEST_F(DecodeTest, CameraOrientationIsApplied) {
  // 40 x 20: red left half, blue right half. Orientation 6 means "rotate 90° clockwise to
  // show", so the left half ends up on top.
  Bitmap32 src(40, 20, kRed);
  src.fillRect({20, 0, 40, 20}, kBlue);
  ASSERT_TRUE(writePicture(src, path("plain.jpg"), 95).ok());
  const std::string file = writeBytes("rotated.jpg", withOrientation(bytesOf(path("plain.jpg")), 6));

  Result<Bitmap32> r = readPicture(file);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->width(), 20);
  ASSERT_EQ(r->height(), 40);
  EXPECT_TRUE(near(r->pixel(10, 5), kRed, 12)) << std::hex << r->pixel(10, 5);
  EXPECT_TRUE(near(r->pixel(10, 34), kBlue, 12)) << std::hex << r->pixel(10, 34);
  Result<PictureInfo> info = readPictureInfo(file);
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->width, 20);
  EXPECT_EQ(info->height, 40);

  // The reduction box is in shown orientation too: 20 x 40 shown, box 5 x 10 -> by 4.
  Bitmap32 big(400, 200, kRed);
  big.fillRect({200, 0, 400, 200}, kBlue);
  ASSERT_TRUE(writePicture(big, path("bigplain.jpg"), 95).ok());
  const std::string bigFile = writeBytes("bigrot.jpg", withOrientation(bytesOf(path("bigplain.jpg")), 6));
  Result<Bitmap32> reduced = readPicture(bigFile, {50, 100});
  ASSERT_TRUE(reduced.ok()) << reduced.error();
  EXPECT_EQ(reduced->width(), 50);
  EXPECT_EQ(reduced->height(), 100);
  EXPECT_TRUE(near(reduced->pixel(25, 10), kRed, 12));
}

TEST(PictureReduction, PicksTheLargestFactorThatStillCoversTheBox) {
  const struct {
    int w, h, boxW, boxH, factor;
  } cases[] = {
      {6000, 4000, 1920, 1080, 2},  // 3000 x 2000 covers 1080p, 1500 x 1000 would not
      {6000, 4000, 1280, 720, 4},  {8000, 8000, 100, 100, 8},  // never more than 8
      {800, 600, 800, 600, 1},     {1599, 1200, 800, 600, 1}, {1600, 1200, 800, 600, 2},
      {4000, 3000, 0, 0, 1},       {4000, 3000, 1000, 0, 1},  // no box, no reduction
      {4000, 300, 1000, 300, 1},                              // one side already at the box's size
  };
  for (const auto& c : cases)
    EXPECT_EQ(pictureReduction(c.w, c.h, {c.boxW, c.boxH}), c.factor)
        << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
}

TEST_F(DecodeTest, ReducedDecodeKeepsProportionsAndCoversTheBox) {
  const Bitmap32 src = quadrants(800, 600);
  for (const char* ext : {"jpg", "png", "bmp"}) {
    const std::string file = path(std::string("big.") + ext);
    ASSERT_TRUE(writePicture(src, file, 95).ok());
    const struct {
      PictureSize box;
      int w, h;
    } cases[] = {{{200, 150}, 200, 150}, {{300, 200}, 400, 300}, {{}, 800, 600}, {{1920, 1080}, 800, 600}};
    for (const auto& c : cases) {
      Result<Bitmap32> r = readPicture(file, c.box);
      ASSERT_TRUE(r.ok()) << ext << ": " << r.error();
      EXPECT_EQ(r->width(), c.w) << ext;
      EXPECT_EQ(r->height(), c.h) << ext;
      EXPECT_TRUE(near(r->pixel(r->width() / 8, r->height() / 8), kRed, 12)) << ext;
      EXPECT_TRUE(near(r->pixel(r->width() * 7 / 8, r->height() * 7 / 8), kYellow, 12)) << ext;
    }
  }
  // Sides that do not divide evenly round up, as the JPEG decoder's own scaling does.
  ASSERT_TRUE(writePicture(quadrants(801, 601), path("odd.jpg"), 95).ok());
  Result<Bitmap32> odd = readPicture(path("odd.jpg"), {200, 150});
  ASSERT_TRUE(odd.ok());
  EXPECT_EQ(odd->width(), 201);
  EXPECT_EQ(odd->height(), 151);
}

TEST_F(DecodeTest, TransparencyIsLaidOverBlack) {
  Bitmap32 src(4, 1);
  src.setPixel(0, 0, argb(0, 255, 255, 255));
  src.setPixel(1, 0, argb(255, 10, 20, 30));
  src.setPixel(2, 0, argb(128, 200, 100, 0));
  src.setPixel(3, 0, argb(0, 12, 34, 56));
  ASSERT_TRUE(writePng(src, path("alpha.png")).ok());
  Result<Bitmap32> r = readPicture(path("alpha.png"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->pixel(0, 0), kBlack);
  EXPECT_EQ(r->pixel(1, 0), rgb(10, 20, 30));
  EXPECT_TRUE(near(r->pixel(2, 0), rgb(100, 50, 0), 1)) << std::hex << r->pixel(2, 0);
  EXPECT_EQ(r->pixel(3, 0), kBlack);
}

TEST_F(DecodeTest, PngWriterKeepsAlpha) {
  ensureQtGui();
  Bitmap32 src(2, 1);
  src.setPixel(0, 0, argb(0x80, 1, 2, 3));
  src.setPixel(1, 0, argb(0xFF, 250, 251, 252));
  ASSERT_TRUE(writePng(src, path("a.png")).ok());
  const QImage back = QImage(QString::fromStdString(path("a.png"))).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(back.width(), 2);
  EXPECT_EQ(back.pixel(0, 0), 0x80010203u);
  EXPECT_EQ(back.pixel(1, 0), 0xFFFAFBFCu);
  EXPECT_FALSE(writePng(src, path("no/such/dir/a.png")).ok());
  EXPECT_FALSE(writePng(Bitmap32(), path("empty.png")).ok());
  EXPECT_FALSE(writePicture(src, path("a.webp")).ok());
}

TEST_F(DecodeTest, Bmp24LayoutIsBottomUpWithPaddedRows) {
  // 3 x 2: rows of 9 bytes padded to 12.
  Bitmap32 src(3, 2);
  src.setPixel(0, 0, rgb(1, 2, 3));
  src.setPixel(1, 0, rgb(4, 5, 6));
  src.setPixel(2, 0, rgb(7, 8, 9));
  src.setPixel(0, 1, argb(0x10, 10, 11, 12));
  src.setPixel(1, 1, rgb(13, 14, 15));
  src.setPixel(2, 1, rgb(16, 17, 18));
  const std::vector<std::uint8_t> b = encodeBmp24(src);
  ASSERT_EQ(b.size(), 54u + 24u);
  auto u32 = [&](int at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
  };
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(u32(2), 78u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(b[28], 24);
  EXPECT_EQ(u32(34), 24u);
  // First stored row is the bottom one, blue first; alpha is dropped.
  const std::vector<std::uint8_t> bottom{12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0};
  const std::vector<std::uint8_t> top{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.begin() + 66), bottom);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 66, b.end()), top);
  EXPECT_TRUE(encodeBmp24(Bitmap32()).empty());

  // And the picture reader agrees with it.
  ASSERT_TRUE(writeBmp24(src, path("w.bmp")).ok());
  Result<Bitmap32> r = readPicture(path("w.bmp"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->pixel(0, 1), rgb(10, 11, 12));
  EXPECT_EQ(r->pixel(2, 0), rgb(7, 8, 9));
  EXPECT_FALSE(writeBmp24(src, path("no/such/dir/w.bmp")).ok());
}

TEST(QtRuntime, EnsureQtGuiMakesOneApplication) {
  ASSERT_TRUE(ensureQtGui());
  QCoreApplication* first = QCoreApplication::instance();
  ASSERT_NE(qobject_cast<QGuiApplication*>(first), nullptr);
  EXPECT_TRUE(ensureQtGui());
  EXPECT_EQ(QCoreApplication::instance(), first);
}

}  // namespace
