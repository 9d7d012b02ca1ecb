// The phone and web formats (WebP, AVIF, HEIC, JPEG XL) read by content, each orientation
// applied exactly once, colour profiles brought to sRGB, and hostile headers refused before
// decoding. Test files are made with the encoders the libraries ship (scripts/setup).
#include <gtest/gtest.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "support/ExifFiles.h"
#include "support/FileFixture.h"
#include "support/IccProfiles.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

constexpr Pixel kRed = rgb(220, 30, 30), kGreen = rgb(30, 200, 40), kBlue = rgb(20, 40, 210),
                kYellow = rgb(240, 230, 20);

// 64 x 48 in four flat quadrants: red, green / blue, yellow. Every one of the eight
// orientations puts a different colour in the top-left corner or the top-right one.
Bitmap32 quadrants() {
  Bitmap32 b(64, 48);
  b.fillRect({0, 0, 32, 24}, kRed);
  b.fillRect({32, 0, 64, 24}, kGreen);
  b.fillRect({0, 24, 32, 48}, kBlue);
  b.fillRect({32, 24, 64, 48}, kYellow);
  return b;
}

bool near(Pixel a, Pixel b, int tolerance) {
  auto d = [&](unsigned x, unsigned y) { return std::abs(int(x) - int(y)) <= tolerance; };
  return d(redOf(a), redOf(b)) && d(greenOf(a), greenOf(b)) && d(blueOf(a), blueOf(b));
}

// The corner colours (top-left, top-right, bottom-left, bottom-right) the quadrants show
// with each EXIF orientation, worked out by hand.
struct Corners {
  Pixel tl, tr, bl, br;
};
const Corners kShown[9] = {
    {},
    {kRed, kGreen, kBlue, kYellow},  // 1 as stored
    {kGreen, kRed, kYellow, kBlue},  // 2 mirrored left-right
    {kYellow, kBlue, kGreen, kRed},  // 3 turned 180
    {kBlue, kYellow, kRed, kGreen},  // 4 mirrored top-bottom
    {kRed, kBlue, kGreen, kYellow},  // 5 main diagonal
    {kBlue, kRed, kYellow, kGreen},  // 6 turned 90 clockwise
    {kYellow, kGreen, kBlue, kRed},  // 7 other diagonal
    {kGreen, kYellow, kRed, kBlue},  // 8 turned 90 anticlockwise
};

// Checks a decoded picture against the quadrants shown with an orientation, sampling
// each quadrant's middle (lossy codecs smear the borders).
void expectShown(const Result<Bitmap32>& r, int orientation, int tolerance, const std::string& what) {
  ASSERT_TRUE(r.ok()) << what << ": " << r.error();
  const bool swapped = orientation >= 5;
  ASSERT_EQ(r->width(), swapped ? 48 : 64) << what;
  ASSERT_EQ(r->height(), swapped ? 64 : 48) << what;
  const int w = r->width(), h = r->height();
  const Corners& c = kShown[orientation];
  const struct {
    int x, y;
    Pixel want;
  } samples[] = {
      {w / 4, h / 4, c.tl}, {w * 3 / 4, h / 4, c.tr}, {w / 4, h * 3 / 4, c.bl}, {w * 3 / 4, h * 3 / 4, c.br}};
  for (const auto& s : samples)
    EXPECT_TRUE(near(r->pixel(s.x, s.y), s.want, tolerance))
        << what << " orientation " << orientation << " at " << s.x << "," << s.y << ": " << std::hex
        << r->pixel(s.x, s.y) << " want " << s.want;
  EXPECT_EQ(r->pixel(0, 0) >> 24, 255u) << what;
}

std::string le32(std::uint32_t v) {
  return {char(v & 255), char(v >> 8 & 255), char(v >> 16 & 255), char(v >> 24)};
}
std::string be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
}

std::string pngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return be32(std::uint32_t(data.size())) + body + be32(std::uint32_t(crc));
}

// Inserts a chunk right after a PNG's IHDR (8 + 25 bytes).
std::string pngWith(const std::string& png, const std::string& chunk) {
  return png.substr(0, 33) + chunk + png.substr(33);
}

// An extended WebP (VP8X) around a simple one's image chunk, with an EXIF chunk.
std::string webpWithExif(const std::string& simple, int w, int h, int orientation) {
  const std::string image = simple.substr(12);  // the VP8L / VP8 chunk
  std::string vp8x = "VP8X" + le32(10) + std::string(1, '\x08') + std::string(3, '\0');
  for (int v : {w - 1, h - 1}) vp8x += std::string{char(v & 255), char(v >> 8 & 255), char(v >> 16 & 255)};
  std::string exif = exifBlock(orientation);
  const std::string exifChunk =
      "EXIF" + le32(std::uint32_t(exif.size())) + exif + (exif.size() % 2 ? "\0" : "");
  const std::string body = "WEBP" + vp8x + image + exifChunk;
  return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

// What writing one HEIC takes, released however the writing ends.
struct HeifParts {
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  HeifParts() = default;
  HeifParts(const HeifParts&) = delete;
  HeifParts& operator=(const HeifParts&) = delete;
  ~HeifParts() {
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
  }
};

class FormatsTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(writePicture(quadrants(), path("q.png")).ok());
  }
  // Runs an encoder (quiet); the test fails when it is missing or fails.
  void run(const std::string& command) const {
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    ASSERT_EQ(rc, 0) << command;
  }
  // The quadrants as a HEIC, stored as is with `orientation` recorded (irot/imir boxes).
  std::string heic(const std::string& name, int orientation) const {
    return heicOf(name, quadrants(), orientation);
  }
  // Any picture as an 8-bit 4:2:0 HEIC, as phones write them.
  std::string heicOf(const std::string& name, const Bitmap32& q, int orientation) const {
    HeifParts parts;
    auto& [ctx, encoder, image] = parts;
    std::string out = path(name);
    const int w = q.width(), h = q.height();
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code ==
            heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, w, h, 8).code == heif_error_Ok) {
      int stride = 0;
      std::uint8_t* p = heif_image_get_plane(image, heif_channel_interleaved, &stride);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::uint8_t* d = p + y * stride + x * 3;
          d[0] = std::uint8_t(redOf(q.pixel(x, y)));
          d[1] = std::uint8_t(greenOf(q.pixel(x, y)));
          d[2] = std::uint8_t(blueOf(q.pixel(x, y)));
        }
      heif_encoder_set_lossy_quality(encoder, 90);
      heif_encoding_options* options = heif_encoding_options_alloc();
      options->image_orientation = heif_orientation(orientation);
      if (heif_context_encode_image(ctx, image, encoder, options, nullptr).code != heif_error_Ok ||
          heif_context_write_to_file(ctx, out.c_str()).code != heif_error_Ok)
        out.clear();
      heif_encoding_options_free(options);
    } else {
      out.clear();
    }
    return out;
  }
  // Grey bands 8 pixels wide and 8 high of the PQ signals (0..1), as a 10-bit HEIC whose
  // colour box says BT.2020 primaries and the PQ transfer, as HDR cameras write them.
  std::string pqHeic(const std::string& name, const std::vector<double>& signals) const {
    const int w = 8 * int(signals.size()), h = 8;
    HeifParts parts;
    auto& [ctx, encoder, image] = parts;
    std::string out = path(name);
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RRGGBB_LE, &image).code ==
            heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, w, h, 10).code == heif_error_Ok) {
      int stride = 0;
      std::uint8_t* p = heif_image_get_plane(image, heif_channel_interleaved, &stride);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const auto v = std::uint16_t(std::lround(signals[std::size_t(x / 8)] * 1023));
          for (int c = 0; c < 3; ++c) {
            p[y * stride + x * 6 + c * 2] = std::uint8_t(v & 255);
            p[y * stride + x * 6 + c * 2 + 1] = std::uint8_t(v >> 8);
          }
        }
      heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
      nclx->color_primaries = heif_color_primaries_ITU_R_BT_2020_2_and_2100_0;
      nclx->transfer_characteristics = heif_transfer_characteristic_ITU_R_BT_2100_0_PQ;
      nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance;
      nclx->full_range_flag = 1;
      heif_image_set_nclx_color_profile(image, nclx);
      heif_encoder_set_lossy_quality(encoder, 95);
      // libheif leaves the colour box out unless told to write it.
      heif_encoding_options* options = heif_encoding_options_alloc();
      options->output_nclx_profile = nclx;
      options->macOS_compatibility_workaround_no_nclx_profile = 0;
      if (heif_context_encode_image(ctx, image, encoder, options, nullptr).code != heif_error_Ok ||
          heif_context_write_to_file(ctx, out.c_str()).code != heif_error_Ok)
        out.clear();
      heif_encoding_options_free(options);
      heif_nclx_color_profile_free(nclx);
    } else {
      out.clear();
    }
    return out;
  }
};

TEST_F(FormatsTest, EveryFormatIsReadByContentWhateverItsName) {
  const std::string q = path("q.png");
  run("cwebp -quiet -lossless " + q + " -o " + path("q.webp"));
  run("cwebp -quiet -q 90 " + q + " -o " + path("lossy.webp"));
  run("avifenc -s 8 " + q + " " + path("q.avif"));
  run("cjxl " + q + " " + path("q.jxl") + " -d 0");
  run("cjxl " + q + " " + path("lossy.jxl") + " -d 1");
  run("convert " + q + " " + path("q.tif"));
  run("convert " + q + " " + path("q.gif"));
  run("convert " + q + " " + path("q.bmp"));
  run("convert " + q + " -quality 95 " + path("q.jpg"));
  const std::string heif = heic("q.heic", 1);
  ASSERT_FALSE(heif.empty());
  const struct {
    const char* file;
    int tolerance;
  } cases[] = {{"q.png", 0},   {"q.jpg", 12}, {"q.gif", 8},       {"q.bmp", 0},
               {"q.tif", 0},   {"q.webp", 0}, {"lossy.webp", 24}, {"q.avif", 24},
               {"q.heic", 24}, {"q.jxl", 0},  {"lossy.jxl", 24}};
  for (const auto& c : cases) {
    expectShown(readPicture(path(c.file)), 1, c.tolerance, c.file);
    // The same bytes under a misleading name, and under none.
    const std::string bytes = bytesOf(path(c.file));
    expectShown(readPicture(writeBytes("renamed.jpg", bytes)), 1, c.tolerance,
                std::string(c.file) + " as .jpg");
    expectShown(readPicture(writeBytes("noname", bytes)), 1, c.tolerance, std::string(c.file) + " unnamed");
    Result<PictureInfo> info = readPictureInfo(path(c.file));
    ASSERT_TRUE(info.ok()) << c.file << ": " << info.error();
    EXPECT_EQ(info->width, 64) << c.file;
    EXPECT_EQ(info->height, 48) << c.file;
    // Cut in half: a clear error, never half a picture. (Qt's GIF reader still shows the
    // rows it got of an image block cut short.)
    if (std::string_view(c.file) == "q.gif") continue;
    const std::string cut = writeBytes("cut", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(readPicture(cut).ok()) << c.file << " cut short";
  }
}

// A phone's HEIC is converted from the decoder's own planes and reduced on the way: the
// pixels are libheif's own conversion, averaged over factor x factor blocks when reduced (as
// a JPEG's reduced decode gives them), within rounding, at every reduction, with odd sides
// whose last blocks are cut short. The colours stay clear of 0 and 255, where a mean of
// clipped pixels and a clipped mean part.
TEST_F(FormatsTest, HeicPlanesGiveTheLibrarysColoursAtEveryReduction) {
  Bitmap32 q(67, 45);
  std::uint32_t noise = 12345;
  for (int y = 0; y < q.height(); ++y)
    for (int x = 0; x < q.width(); ++x) {
      noise = noise * 1103515245u + 12345u;
      const int n = int(noise >> 27);  // 0..31
      q.setPixel(x, y, rgb(unsigned(30 + x * 2 + n), unsigned(40 + y * 3 + n), unsigned(220 - x * 2 - n)));
    }
  const std::string file = heicOf("noise.heic", q, 1);
  ASSERT_FALSE(file.empty());

  // libheif's own RGB of the same file.
  heif_context* ctx = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  ASSERT_EQ(heif_context_read_from_file(ctx, file.c_str(), nullptr).code, heif_error_Ok);
  ASSERT_EQ(heif_context_get_primary_image_handle(ctx, &handle).code, heif_error_Ok);
  ASSERT_EQ(heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code,
            heif_error_Ok);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  Bitmap32 library(67, 45);
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 67; ++x) {
      const std::uint8_t* s = plane + y * stride + x * 3;
      library.setPixel(x, y, rgb(s[0], s[1], s[2]));
    }
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(ctx);

  const struct {
    PictureSize box;
    int factor;
  } cases[] = {{{}, 1}, {{33, 22}, 2}, {{16, 11}, 4}, {{8, 5}, 8}};
  for (const auto& c : cases) {
    Result<Bitmap32> ours = readPicture(file, c.box);
    ASSERT_TRUE(ours.ok()) << ours.error();
    Bitmap32 expected((67 + c.factor - 1) / c.factor, (45 + c.factor - 1) / c.factor);
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) {
        unsigned sum[3] = {}, n = 0;
        for (int sy = y * c.factor; sy < std::min(45, (y + 1) * c.factor); ++sy)
          for (int sx = x * c.factor; sx < std::min(67, (x + 1) * c.factor); ++sx, ++n) {
            const Pixel p = library.pixel(sx, sy);
            sum[0] += redOf(p), sum[1] += greenOf(p), sum[2] += blueOf(p);
          }
        expected.setPixel(x, y, rgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n));
      }
    ASSERT_EQ(ours->width(), expected.width()) << "factor " << c.factor;
    ASSERT_EQ(ours->height(), expected.height()) << "factor " << c.factor;
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x)
        for (int tolerance = worst; !near(ours->pixel(x, y), expected.pixel(x, y), tolerance);)
          worst = ++tolerance;
    EXPECT_LE(worst, 2) << "factor " << c.factor;
  }
}

TEST_F(FormatsTest, EveryOrientationIsAppliedExactlyOnce) {
  const std::string q = path("q.png");
  run("convert " + q + " -quality 95 " + path("q.jpg"));
  run("cwebp -quiet -lossless " + q + " -o " + path("q.webp"));
  const std::string jpeg = bytesOf(path("q.jpg")), png = bytesOf(q), webp = bytesOf(path("q.webp"));
  static const char* kTiffOrient[9] = {"",        "TopLeft",  "TopRight",    "BottomRight", "BottomLeft",
                                       "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
  for (int o = 1; o <= 8; ++o) {
    const std::string n = std::to_string(o);
    expectShown(readPicture(writeBytes("o" + n + ".jpg", jpegWithExif(jpeg, o))), o, 12, "JPEG");
    expectShown(readPicture(writeBytes("o" + n + ".png", pngWith(png, pngChunk("eXIf", exifBlock(o))))), o, 0,
                "PNG");
    expectShown(readPicture(writeBytes("o" + n + ".webp", webpWithExif(webp, 64, 48, o))), o, 0, "WebP");
    run("convert " + q + " -orient " + kTiffOrient[o] + " " + path("o" + n + ".tif"));
    expectShown(readPicture(path("o" + n + ".tif")), o, 0, "TIFF");
    const std::string heif = heic("o" + n + ".heic", o);
    ASSERT_FALSE(heif.empty());
    expectShown(readPicture(heif), o, 24, "HEIC");
    Result<PictureInfo> info = readPictureInfo(heif);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->width, o >= 5 ? 48 : 64) << "HEIC " << o;
  }
  // AVIF: irot turns anticlockwise by quarter turns, imir mirrors (0 top-bottom, 1 left-right).
  const struct {
    const char* options;
    int orientation;
  } avif[] = {{"--irot 1", 8}, {"--irot 2", 3}, {"--irot 3", 6}, {"--imir 0", 4}, {"--imir 1", 2}};
  for (const auto& a : avif) {
    run("avifenc -s 8 " + std::string(a.options) + " " + q + " " + path("t.avif"));
    expectShown(readPicture(path("t.avif")), a.orientation, 24, std::string("AVIF ") + a.options);
    Result<PictureInfo> info = readPictureInfo(path("t.avif"));
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->width, a.orientation >= 5 ? 48 : 64) << a.options;
  }
  // Values outside 1..8 are read as "as stored".
  for (int o : {0, 9, 300}) {
    expectShown(readPicture(writeBytes("bad.jpg", jpegWithExif(jpeg, o))), 1, 12, "JPEG bad orientation");
    expectShown(readPicture(writeBytes("bad.png", pngWith(png, pngChunk("eXIf", exifBlock(o))))), 1, 0,
                "PNG bad orientation");
  }
}

std::string iccpChunk(const std::string& icc) {
  uLongf n = compressBound(uLong(icc.size()));
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(icc.data()),
           uLong(icc.size()));
  z.resize(n);
  return pngChunk("iCCP", std::string("P3\0\0", 4) + z);
}

TEST_F(FormatsTest, WideGamutIsConvertedToSrgbAndPlainPicturesKeepTheirPixels) {
  const std::string png = bytesOf(path("q.png"));
  const Result<Bitmap32> plain = readPicture(path("q.png"));
  ASSERT_TRUE(plain.ok());

  // Display P3 red, green and blue are more saturated than sRGB's: converted, each corner
  // keeps its hue, loses none of its strongest channel and gains distance from grey.
  Result<Bitmap32> p3 = readPicture(writeBytes("p3.png", pngWith(png, iccpChunk(displayP3Profile()))));
  ASSERT_TRUE(p3.ok()) << p3.error();
  const Pixel red = p3->pixel(16, 12), green = p3->pixel(48, 12);
  EXPECT_GT(int(redOf(red)), 230) << std::hex << red;   // 220 in P3 is past sRGB's 220
  EXPECT_LT(int(greenOf(red)), 30) << std::hex << red;  // ... and purer
  EXPECT_GT(int(greenOf(green)), 200) << std::hex << green;
  EXPECT_LT(int(redOf(green)), 30) << std::hex << green;

  // The same colours signalled by code points in AVIF (Display P3 primaries, sRGB curve).
  run("avifenc -s 8 -l --cicp 12/13/0 " + path("q.png") + " " + path("p3.avif"));
  Result<Bitmap32> avif = readPicture(path("p3.avif"));
  ASSERT_TRUE(avif.ok()) << avif.error();
  EXPECT_TRUE(near(avif->pixel(16, 12), red, 3)) << std::hex << avif->pixel(16, 12) << " vs " << red;

  // The profile itself in a lossless JPEG XL, which then has no colour encoding besides it.
  run("cjxl " + path("p3.png") + " " + path("p3.jxl") + " -d 0");
  Result<Bitmap32> jxl = readPicture(path("p3.jxl"));
  ASSERT_TRUE(jxl.ok()) << jxl.error();
  EXPECT_TRUE(near(jxl->pixel(16, 12), red, 3)) << std::hex << jxl->pixel(16, 12) << " vs " << red;
  EXPECT_TRUE(near(jxl->pixel(48, 12), green, 3)) << std::hex << jxl->pixel(48, 12) << " vs " << green;

  // No profile, a gamma chunk alone, an sRGB profile, or a garbage profile: pixel for pixel
  // as stored.
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(srgb, nullptr, &size);
  std::string srgbIcc(size, '\0');
  cmsSaveProfileToMem(srgb, srgbIcc.data(), &size);
  cmsCloseProfile(srgb);
  std::string garbage = displayP3Profile();
  for (std::size_t i = 128; i < garbage.size(); i += 7) garbage[i] = char(0xA5);
  const struct {
    const char* what;
    std::string bytes;
  } same[] = {
      {"gamma only", pngWith(png, pngChunk("gAMA", be32(45455)))},
      {"sRGB profile", pngWith(png, iccpChunk(srgbIcc))},
      {"garbage profile", pngWith(png, iccpChunk(garbage))},
      {"random bytes as a profile", pngWith(png, iccpChunk(std::string(600, '\x5a')))},
  };
  for (const auto& c : same) {
    Result<Bitmap32> r = readPicture(writeBytes("same.png", c.bytes));
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
    EXPECT_TRUE(r.value() == plain.value()) << c.what;
  }
}

// The PQ signal (0..1) for light of `nits` cd/m2 (SMPTE ST 2084), worked out independently
// of the decoder's table.
double pqSignal(double nits) {
  const double m1 = 0.1593017578125, m2 = 78.84375, c1 = 0.8359375, c2 = 18.8515625, c3 = 18.6875;
  const double y = std::pow(nits / 10000, m1);
  return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

// A 16-bit PPM of grey bands 8 pixels wide and 8 high, one per signal value (0..1).
std::string greyBands16(const std::vector<double>& signals) {
  const int w = 8 * int(signals.size()), h = 8;
  std::string ppm = "P6\n" + std::to_string(w) + " 8\n65535\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto v = unsigned(std::lround(signals[std::size_t(x / 8)] * 65535));
      for (int c = 0; c < 3; ++c) ppm += std::string{char(v >> 8), char(v & 255)};
    }
  return ppm;
}

TEST_F(FormatsTest, HdrIsToneMappedWithoutClippingAndTheCleanApertureCrops) {
  // Grey bands of 100, 203 (SDR white), 400, 1000 and 4000 cd/m2 in PQ, and 75 % HLG (SDR
  // white again), as lossless 12-bit AVIF, 10-bit HEIC and lossless 16-bit JPEG XL.
  const std::vector<double> nits = {100, 203, 400, 1000, 4000};
  std::vector<double> signals;
  for (double n : nits) signals.push_back(pqSignal(n));
  writeBytes("pq.ppm", greyBands16(signals));
  run("convert " + path("pq.ppm") + " -depth 16 " + path("pq.png"));
  run("avifenc -s 8 -l -d 12 --cicp 9/16/0 " + path("pq.png") + " " + path("pq.avif"));
  ASSERT_FALSE(pqHeic("pq.heic", signals).empty());
  run("cjxl " + path("pq.ppm") + " " + path("pq.jxl") + " -d 0 -x color_space=RGB_D65_202_Rel_PeQ");
  for (const char* file : {"pq.avif", "pq.heic", "pq.jxl"}) {
    const Result<Bitmap32> r = readPicture(path(file));
    ASSERT_TRUE(r.ok()) << file << ": " << r.error();
    std::vector<int> level;
    for (std::size_t i = 0; i < nits.size(); ++i) {
      const Pixel p = r->pixel(int(i) * 8 + 4, 4);
      EXPECT_TRUE(near(p, rgb(redOf(p), redOf(p), redOf(p)), 3))
          << file << ": grey stays grey " << std::hex << p;
      level.push_back(int(redOf(p)));
    }
    EXPECT_GT(level[0], 150) << file << ": 100 cd/m2 is no shadow";
    EXPECT_LT(level[0], level[1]) << file;
    EXPECT_GE(level[1], 225) << file << ": SDR white is near white, not the grey of an untreated PQ signal";
    EXPECT_LT(level[1], level[2]) << file;
    EXPECT_LT(level[2], level[3]) << file << ": highlights stay apart below the peak";
    EXPECT_GE(level[3], 253) << file;
    EXPECT_EQ(level[4], 255) << file;
  }

  // The clean aperture of an HDR picture, from the second band on: the same pixels as the
  // whole picture shows there.
  run("avifenc -s 8 -l -d 12 --cicp 9/16/0 --crop 8,0,32,8 " + path("pq.png") + " " + path("pq-crop.avif"));
  const Result<Bitmap32> pqWhole = readPicture(path("pq.avif"));
  const Result<Bitmap32> pqCrop = readPicture(path("pq-crop.avif"));
  ASSERT_TRUE(pqCrop.ok()) << pqCrop.error();
  ASSERT_EQ(pqCrop->width(), 32);
  ASSERT_EQ(pqCrop->height(), 8);
  for (int x : {4, 12, 20, 28}) EXPECT_EQ(pqCrop->pixel(x, 4), pqWhole->pixel(x + 8, 4)) << "band at " << x;

  writeBytes("hlg.ppm", greyBands16({0.5, 0.75, 1.0}));
  run("convert " + path("hlg.ppm") + " -depth 16 " + path("hlg.png"));
  run("avifenc -s 8 -l -d 12 --cicp 9/18/0 " + path("hlg.png") + " " + path("hlg.avif"));
  const Result<Bitmap32> hlg = readPicture(path("hlg.avif"));
  ASSERT_TRUE(hlg.ok()) << hlg.error();
  const int white = int(redOf(hlg->pixel(12, 4)));
  EXPECT_LT(int(redOf(hlg->pixel(4, 4))), white);
  EXPECT_GE(white, 225) << "75 % HLG is SDR white";
  EXPECT_LT(white, int(redOf(hlg->pixel(20, 4))));

  // A clean aperture of 32 x 24 from (8, 4): the picture is that part of the quadrants.
  run("avifenc -s 8 -l --crop 8,4,32,24 " + path("q.png") + " " + path("crop.avif"));
  const Result<Bitmap32> crop = readPicture(path("crop.avif"));
  ASSERT_TRUE(crop.ok()) << crop.error();
  ASSERT_EQ(crop->width(), 32);
  ASSERT_EQ(crop->height(), 24);
  EXPECT_TRUE(near(crop->pixel(0, 0), kRed, 3)) << std::hex << crop->pixel(0, 0);
  EXPECT_TRUE(near(crop->pixel(31, 0), kGreen, 3)) << std::hex << crop->pixel(31, 0);
  EXPECT_TRUE(near(crop->pixel(0, 23), kBlue, 3)) << std::hex << crop->pixel(0, 23);
  EXPECT_TRUE(near(crop->pixel(31, 23), kYellow, 3)) << std::hex << crop->pixel(31, 23);
}

// A colour box whose transfer code (105) is no known curve: libheif refuses the code
// points, and the picture shows as plain sRGB. libheif 1.15 hands over the profile it
// allocated even then; the sanitizer build's leak check at the end of the run holds the
// reader to freeing it (the fuzzer found the leak through a HEIF with an AV1 item).
TEST_F(FormatsTest, HeifColourCodesTheLibraryRefusesAreLeftOut) {
  const std::string heif = pqHeic("pq.heic", {0.25, 0.5, 0.75});
  ASSERT_FALSE(heif.empty());
  std::string bytes = bytesOf(heif);
  const std::size_t nclx = bytes.find("nclx");
  ASSERT_NE(nclx, std::string::npos);
  bytes[nclx + 6] = 0;
  bytes[nclx + 7] = 105;
  const std::string file = writeBytes("bad-transfer.heic", bytes);
  const Result<PictureInfo> info = readPictureInfo(file);
  ASSERT_TRUE(info.ok()) << info.error();
  const Result<Bitmap32> r = readPicture(file);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->width(), 24);
  // The bands rise as their signals do, untreated by any HDR curve.
  EXPECT_LT(redOf(r->pixel(4, 4)), redOf(r->pixel(12, 4)));
  EXPECT_LT(redOf(r->pixel(12, 4)), redOf(r->pixel(20, 4)));
}

TEST_F(FormatsTest, HostileHeadersAreRefusedBeforeDecoding) {
  // An 800-byte GIF claiming 9000 x 9000 (its LZW data could hold a few thousand pixels).
  std::string gif =
      "GIF89a" + std::string{char(9000 & 255), char(9000 >> 8), char(9000 & 255), char(9000 >> 8)};
  gif += std::string("\x80\0\0", 3) + std::string(6, '\0');  // 2-colour table
  gif += std::string(",\0\0\0\0", 5) +
         std::string{char(9000 & 255), char(9000 >> 8), char(9000 & 255), char(9000 >> 8)};
  gif += std::string("\0\x02", 2);
  while (gif.size() < 798) gif += std::string("\x7f", 1) + std::string(127, '\x55');
  gif.resize(798);
  gif += std::string("\0;", 2);

  // A 1,080-byte RLE8 BMP claiming 9000 x 9000.
  std::string bmp(1078, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char(v >> (8 * i) & 255);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, 1080);
  put32(10, 1078);
  put32(14, 40);
  put32(18, 9000);
  put32(22, 9000);
  bmp[26] = 1;
  bmp[28] = 8;
  put32(30, 1);  // RLE8
  put32(34, 2);
  bmp += std::string("\0\x01", 2);  // end of bitmap

  // A small AVIF whose header claims 100,000 x 100,000 (the 'ispe' box patched).
  run("avifenc -s 8 " + path("q.png") + " " + path("q.avif"));
  std::string avif = bytesOf(path("q.avif"));
  const std::size_t ispe = avif.find("ispe");
  ASSERT_NE(ispe, std::string::npos);
  avif.replace(ispe + 8, 8, be32(100000) + be32(100000));

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"GIF", gif}, {"RLE8 BMP", bmp}, {"AVIF", avif}};
  for (const auto& c : cases) {
    const std::string file = writeBytes("hostile", c.bytes);
    EXPECT_FALSE(readPictureInfo(file).ok()) << c.what;
    Result<Bitmap32> r = readPicture(file);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_FALSE(r.error().empty()) << c.what;
  }
}

}  // namespace
