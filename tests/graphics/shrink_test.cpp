// Area-averaged shrinking: fine patterns keep their mean instead of turning into moiré, flat
// colours and same-sized pictures stay exact, and the slide composition uses it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/AreaShrink.h"
#include "graphics/Draw.h"
#include "graphics/Orientation.h"
#include "player/Compose.h"

using namespace show;

namespace {

// One-pixel vertical stripes, black and white, and a horizontal grey ramp on green: the
// pattern that sampling turns into bands.
Bitmap32 stripes(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned v = (x + y / 3) % 2 ? 255u : 0u;
      b.setPixel(x, y, rgb(v, (y * 255) / (h - 1), v));
    }
  return b;
}

// The exact area average of src over destination pixel (x, y) of a w x h reduction.
double areaAverage(const Bitmap32& src, int w, int h, int x, int y, int shift) {
  const double sx = double(src.width()) / w, sy = double(src.height()) / h;
  double sum = 0;
  for (int j = int(y * sy); j < int(std::ceil((y + 1) * sy)) && j < src.height(); ++j) {
    const double cy = std::min<double>(j + 1, (y + 1) * sy) - std::max<double>(j, y * sy);
    for (int i = int(x * sx); i < int(std::ceil((x + 1) * sx)) && i < src.width(); ++i) {
      const double cx = std::min<double>(i + 1, (x + 1) * sx) - std::max<double>(i, x * sx);
      sum += cx * cy * double(src.pixel(i, j) >> shift & 255);
    }
  }
  return sum / (sx * sy);
}

double meanError(const Bitmap32& got, const Bitmap32& src) {
  double err = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      for (int shift : {0, 8, 16})
        err += std::abs(double(got.pixel(x, y) >> shift & 255) -
                        areaAverage(src, got.width(), got.height(), x, y, shift));
  return err / (3.0 * got.width() * got.height());
}

TEST(AreaShrink, FineStripesKeepTheirMeanWhereSamplingMakesMoire) {
  const Bitmap32 src = stripes(997, 601);
  const struct { int w, h; } sizes[] = {{320, 200}, {499, 300}, {100, 61}, {996, 600}, {997, 300}};
  for (const auto& s : sizes) {
    Bitmap32 shrunk;
    shrinkArea(src, shrunk, s.w, s.h);
    ASSERT_EQ(shrunk.width(), s.w);
    ASSERT_EQ(shrunk.height(), s.h);
    EXPECT_LT(meanError(shrunk, src), 0.6) << s.w << " x " << s.h;
    // The bilinear draw alone, for contrast: it samples and lands on whole stripes.
    if (s.w < src.width() / 2) {
      Bitmap32 sampled(s.w, s.h);
      drawBilinear(sampled, sampled.boundsRect(), src, src.boundsRect());
      EXPECT_GT(meanError(sampled, src), 20.0) << s.w << " x " << s.h;
    }
  }
}

TEST(AreaShrink, FlatColourStaysExactAndSameSizeIsACopy) {
  const Bitmap32 flat(1234, 567, rgb(13, 200, 77));
  Bitmap32 out;
  shrinkArea(flat, out, 97, 51);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) ASSERT_EQ(out.pixel(x, y), rgb(13, 200, 77)) << x << "," << y;
  const Bitmap32 src = stripes(64, 48);
  shrinkArea(src, out, 64, 48);
  EXPECT_TRUE(out == src);
  // Halving exactly averages pairs; sizes out of range leave nothing.
  shrinkArea(src, out, 32, 48);
  EXPECT_EQ(out.pixel(0, 0), rgb(128, 0, 128));
  shrinkArea(src, out, 65, 48);
  EXPECT_TRUE(out.empty());
  shrinkArea(src, out, 0, 10);
  EXPECT_TRUE(out.empty());
}

TEST(AreaShrink, ComposeShrinksOnlyWhatIsDrawnSmaller) {
  const Bitmap32 src = stripes(400, 300);
  // At its own size the picture lands in the frame pixel for pixel.
  Bitmap32 frame(500, 400, rgb(1, 2, 3));
  composeScaled(src, frame, {50, 50, 450, 350}, nullptr);
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 400; x += 3) ASSERT_EQ(frame.pixel(50 + x, 50 + y), src.pixel(x, y));
  EXPECT_EQ(frame.pixel(49, 49), rgb(1, 2, 3));
  // Drawn at a third: grey, not stripes; the rectangle's border stays where it was.
  composeScaled(src, frame, {10, 20, 143, 120}, nullptr);
  const Pixel mid = frame.pixel(70, 70);
  EXPECT_NEAR(int(redOf(mid)), 128, 4);
  EXPECT_NEAR(int(blueOf(mid)), 128, 4);
  EXPECT_EQ(frame.pixel(9, 20), rgb(1, 2, 3));
  EXPECT_NE(frame.pixel(10, 20), rgb(1, 2, 3));
  EXPECT_EQ(frame.pixel(143, 119), src.pixel(93, 69));  // right of the rectangle: the first draw
}

TEST(Orientation, EveryCodeMapsTheCornersAsTheExifTableSays) {
  Bitmap32 src(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.setPixel(x, y, Pixel(10 * y + x));
  // Corner pixels (top-left, top-right, bottom-left, bottom-right) of each shown picture.
  const Pixel want[9][4] = {{},
                            {0, 2, 10, 12},
                            {2, 0, 12, 10},
                            {12, 10, 2, 0},
                            {10, 12, 0, 2},
                            {0, 10, 2, 12},
                            {10, 0, 12, 2},
                            {12, 2, 10, 0},
                            {2, 12, 0, 10}};
  for (int o = 1; o <= 8; ++o) {
    const Bitmap32 out = orientPicture(src, o);
    ASSERT_EQ(out.width(), o >= 5 ? 2 : 3) << o;
    const int r = out.width() - 1, b = out.height() - 1;
    EXPECT_EQ(out.pixel(0, 0), want[o][0]) << o;
    EXPECT_EQ(out.pixel(r, 0), want[o][1]) << o;
    EXPECT_EQ(out.pixel(0, b), want[o][2]) << o;
    EXPECT_EQ(out.pixel(r, b), want[o][3]) << o;
  }
  EXPECT_TRUE(orientPicture(src, 9) == src);
}

}  // namespace
