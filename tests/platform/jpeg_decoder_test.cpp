// JPEG decoded by libjpeg-turbo straight into the bitmap gives the pixels Qt's reader gives
// (which decoded every JPEG before, and still decodes CMYK ones): turned upright by every
// orientation, reduced by the DCT, grey, progressive, with a colour profile; and data cut
// short is an error however the file was written.
#include <gtest/gtest.h>

// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include <QColorSpace>
#include <QImage>
#include <QImageReader>

#include "platform/PictureReader.h"
#include "platform/qt/ColourToSrgb.h"
#include "support/ExifFiles.h"
#include "support/FileFixture.h"
#include "support/IccProfiles.h"

using namespace show;

namespace {

enum class Samples { Rgb, Grey, Cmyk };

// A JPEG written with libjpeg itself, for what the project's writer does not make: grey and
// CMYK samples, progressive coding, an embedded profile.
std::string encodeJpeg(int w, int h, Samples samples, bool progressive = false, const std::string& icc = {}) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &data, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = samples == Samples::Grey ? 1 : samples == Samples::Cmyk ? 4 : 3;
  c.in_color_space = samples == Samples::Grey ? JCS_GRAYSCALE : samples == Samples::Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  if (!icc.empty())
    jpeg_write_icc_profile(&c, reinterpret_cast<const JOCTET*>(icc.data()), unsigned(icc.size()));
  std::string row(std::size_t(w) * c.input_components, '\0');
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < c.input_components; ++k)
        row[std::size_t(x * c.input_components + k)] = char((x * (3 + k) + y * (5 - k) + (x ^ y) * k) & 255);
    JSAMPROW r = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::free(data);
  return bytes;
}

// The picture as Qt's reader decodes it (scaledSize in stored orientation, as the player
// asks for it), its profile brought into sRGB as the player does.
Bitmap32 qtDecode(const std::string& file, QSize scaled = {}) {
  QImageReader reader(QString::fromStdString(file));
  reader.setAutoTransform(true);
  if (scaled.isValid()) reader.setScaledSize(scaled);
  const QImage image = reader.read();
  EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  Bitmap32 out(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* src = reinterpret_cast<const Pixel*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) out.setPixel(x, y, src[x] | 0xFF000000u);
  }
  const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
  convertIccToSrgb(out, {reinterpret_cast<const std::uint8_t*>(icc.constData()), std::size_t(icc.size())});
  return out;
}

class JpegDecoderTest : public FileFixture {};

// Sides that the factor divides: for others Qt's reader decoded at a larger DCT scale and
// smoothed that down to the size asked for, where the DCT alone now reduces to the same size.
TEST_F(JpegDecoderTest, EveryOrientationAndReductionGivesQtsPixels) {
  const std::string jpeg = encodeJpeg(320, 240, Samples::Rgb);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const std::string file =
        writeBytes(std::to_string(orientation) + ".jpg", jpegWithExif(jpeg, orientation));
    const bool turned = orientation >= 5;
    for (const int factor : {1, 2, 4, 8}) {
      const QSize stored(320 / factor, 240 / factor);
      const PictureSize box = factor == 1 ? PictureSize{}
                              : turned    ? PictureSize{stored.height(), stored.width()}
                                          : PictureSize{stored.width(), stored.height()};
      Result<Bitmap32> ours = readPicture(file, box);
      ASSERT_TRUE(ours.ok()) << ours.error();
      EXPECT_TRUE(ours.value() == qtDecode(file, factor == 1 ? QSize() : stored))
          << "orientation " << orientation << ", reduced by " << factor;
    }
  }
}

TEST_F(JpegDecoderTest, GreyProgressiveProfiledAndCmykPicturesGiveQtsPixels) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"grey", encodeJpeg(200, 160, Samples::Grey)},
      {"progressive", encodeJpeg(200, 160, Samples::Rgb, true)},
      {"Display P3 profile", encodeJpeg(200, 160, Samples::Rgb, false, displayP3Profile())},
      {"CMYK", encodeJpeg(200, 160, Samples::Cmyk)},
  };
  for (const auto& c : cases) {
    const std::string file = writeBytes("case.jpg", c.bytes);
    for (const PictureSize box : {PictureSize{}, PictureSize{50, 40}}) {
      Result<Bitmap32> ours = readPicture(file, box);
      ASSERT_TRUE(ours.ok()) << c.what << ": " << ours.error();
      EXPECT_TRUE(ours.value() == qtDecode(file, box.width ? QSize(50, 40) : QSize()))
          << c.what << " " << box.width;
    }
  }
  // The profile really was applied: P3's colours differ from the same samples untagged.
  EXPECT_FALSE(readPicture(writeBytes("p3.jpg", cases[2].bytes)).value() ==
               readPicture(writeBytes("plain.jpg", encodeJpeg(200, 160, Samples::Rgb))).value());
}

TEST_F(JpegDecoderTest, DataCutShortIsAnErrorButAMissingEndMarkerIsNot) {
  for (const bool progressive : {false, true}) {
    const std::string jpeg = encodeJpeg(320, 240, Samples::Rgb, progressive);
    for (const std::size_t keep : {jpeg.size() / 3, jpeg.size() * 2 / 3, jpeg.size() - 40}) {
      Result<Bitmap32> cut = readPicture(writeBytes("cut.jpg", jpeg.substr(0, keep)));
      ASSERT_FALSE(cut.ok()) << "progressive " << progressive << ", " << keep << " bytes";
      EXPECT_NE(cut.error().find("truncated"), std::string::npos) << cut.error();
    }
    // Some writers leave the final end marker out; every pixel is there all the same.
    Result<Bitmap32> noEnd = readPicture(writeBytes("noend.jpg", jpeg.substr(0, jpeg.size() - 2)));
    ASSERT_TRUE(noEnd.ok()) << noEnd.error();
    EXPECT_TRUE(noEnd.value() == readPicture(writeBytes("whole.jpg", jpeg)).value());
  }
}

}  // namespace
