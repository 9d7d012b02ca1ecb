#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "graphics/Arith.h"
#include "graphics/Draw.h"

using namespace show;

TEST(Arith, RoundHalvesToEven) {
  const struct {
    double v;
    int r;
  } cases[] = {
      {0.5, 0},     {1.5, 2},     {2.5, 2},    {-0.5, 0},  {-1.5, -2},          {-2.5, -2},
      {262.5, 262}, {337.5, 338}, {2.4999, 2}, {-2.6, -3}, {1e300, 2147483647}, {-1e300, -2147483647 - 1},
      {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.v), c.r) << c.v;
}

TEST(Arith, TruncCeilDiv) {
  EXPECT_EQ(truncToInt(-2.7), -2);
  EXPECT_EQ(truncToInt(2.7), 2);
  EXPECT_EQ(ceilToInt(-2.7), -2);
  EXPECT_EQ(ceilToInt(2.1), 3);
  EXPECT_EQ(ceilToInt(3.0), 3);
  EXPECT_EQ(truncDiv(-101, 2), -50);
  EXPECT_EQ(truncDiv(101, -2), -50);
  EXPECT_EQ(floorDiv(-3, 2), -2);
  EXPECT_EQ(ceilDiv(-3, 2), -1);
  EXPECT_EQ(ceilDiv(3, 2), 2);
}

TEST(Arith, MulDivRoundsHalvesAwayFromZero) {
  const struct {
    int a, b, c, r;
  } cases[] = {
      {1, 100, 256, 0},      // 0.39
      {255, 100, 256, 100},  // 99.6
      {3, 1, 2, 2},          // 1.5 -> 2
      {5, 1, 2, 3},          // 2.5 -> 3, not 2
      {-3, 1, 2, -2},        // -1.5 -> -2
      {3, -1, 2, -2},
      {-3, -1, 2, 2},
      {3, 1, -2, -2},
      {7, 0, 3, 0},
      {1, 1, 0, -1},  // zero denominator
      {0, 5, 0, -1},
      {65536, 65536, 1, -1},  // result does not fit
      {65536, 65536, 2, -1},
      {65536, 32768, 1, -1},
      {-65536, 32768, 1, -2147483647 - 1},
      {2000000000, 2000000000, 2000000000, 2000000000},  // 64-bit intermediate
      {150, 255, 300, 128},                              // 127.5 -> 128
  };
  for (const auto& c : cases) EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

TEST(blend, MasterAlphaTable) {
  // Opaque source over opaque destination: channel = d + (s - d) * a / 255, rounded.
  const struct {
    unsigned a;
    Pixel expect;
  } cases[] = {
      {0, rgb(10, 200, 100)}, {128, rgb(133, 100, 178)}, {255, rgb(255, 0, 255)}, {999, rgb(255, 0, 255)}};
  for (const auto& c : cases) {
    Bitmap32 dst(37, 3, rgb(10, 200, 100));  // odd width: no tail left unprocessed
    const Bitmap32 src(37, 3, rgb(255, 0, 255));
    blendDraw(dst, 0, 0, src, c.a);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 37; ++x) ASSERT_EQ(dst.pixel(x, y), c.expect) << "alpha " << c.a << " at " << x;
  }
}

TEST(blend, SourceAlphaTimesMasterAndTransparentDestination) {
  // The fade to black: a destination of value 0 (black, alpha 0) under an opaque source.
  Bitmap32 black(4, 1, 0);
  blendDraw(black, 0, 0, Bitmap32(4, 1, rgb(200, 100, 50)), 65);
  EXPECT_EQ(black.pixel(0, 0), argb(65, 51, 25, 13));
  // A translucent source pixel: opacity = round(128 * 128 / 255) = 64.
  Bitmap32 dst(3, 1, rgb(0, 0, 0));
  Bitmap32 src(3, 1, argb(128, 255, 255, 255));
  src.setPixel(2, 0, rgb(255, 255, 255));
  blendDraw(dst, 0, 0, src, 128);
  EXPECT_EQ(dst.pixel(0, 0), rgb(64, 64, 64));
  EXPECT_EQ(dst.pixel(2, 0), rgb(128, 128, 128)) << "opaque pixel in a translucent row";
  // The per-pixel path and the opaque-row path agree.
  for (unsigned a : {1u, 77u, 128u, 254u}) {
    Bitmap32 d1(2, 2, argb(40, 1, 2, 3)), d2(2, 2, argb(40, 1, 2, 3));
    Bitmap32 s1(2, 2, rgb(250, 128, 7)), s2(2, 2, rgb(250, 128, 7));
    s2.setPixel(1, 1, argb(0, 0, 0, 0));  // forces the per-pixel path; pixel (1,1) then unchanged
    blendDraw(d1, 0, 0, s1, a);
    blendDraw(d2, 0, 0, s2, a);
    EXPECT_EQ(d1.pixel(0, 1), d2.pixel(0, 1)) << a;
    EXPECT_EQ(d2.pixel(1, 1), argb(40, 1, 2, 3)) << a;
  }
}

TEST(blend, ClipsAtAnOffset) {
  Bitmap32 dst(4, 4, kBlack);
  blendDraw(dst, 3, -2, Bitmap32(3, 3, kWhite), 255);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dst.pixel(x, y), (x == 3 && y == 0) ? kWhite : kBlack) << x << "," << y;
  blendDraw(dst, 0, 0, dst, 128);  // onto itself: unchanged colours
  EXPECT_EQ(dst.pixel(3, 0), kWhite);
}

TEST(Draw, MakeOpaqueAndMaskAlpha) {
  Bitmap32 b(3, 2, argb(0, 1, 2, 3));
  makeOpaque(b);
  EXPECT_EQ(b.pixel(2, 1), rgb(1, 2, 3));
  Bitmap32 mask(2, 2, rgb(9, 9, 200));
  mask.setPixel(1, 0, rgb(255, 255, 0));
  alphaFromMaskBlue(b, mask);
  EXPECT_EQ(b.pixel(0, 0), argb(200, 1, 2, 3));
  EXPECT_EQ(b.pixel(1, 0), argb(0, 1, 2, 3)) << "only the blue channel counts";
  EXPECT_EQ(b.pixel(2, 0), rgb(1, 2, 3)) << "outside the mask: unchanged";
}

TEST(Bilinear, TwoByTwoToFourByFour) {
  Bitmap32 src(2, 2);
  src.setPixel(0, 0, argb(255, 0, 0, 0));
  src.setPixel(1, 0, argb(255, 255, 0, 0));
  src.setPixel(0, 1, argb(255, 0, 255, 0));
  src.setPixel(1, 1, argb(255, 255, 255, 0));
  Bitmap32 dst(4, 4, 0);
  drawBilinear(dst, dst.boundsRect(), src, src.boundsRect());
  // Centres map to -0.25, 0.25, 0.75, 1.25: weights 0, 1/4, 3/4, 1 (clamped at the edges).
  const unsigned ramp[4] = {0, 64, 191, 255};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(redOf(dst.pixel(x, y)), ramp[x]) << x << "," << y;
      EXPECT_EQ(greenOf(dst.pixel(x, y)), ramp[y]) << x << "," << y;
      EXPECT_EQ(alphaOf(dst.pixel(x, y)), 255u);
    }
}

TEST(Bilinear, SameSizeIsACopyAndDownscaleAverages) {
  Bitmap32 src(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) src.setPixel(x, y, argb(x * 50, y * 100, x * 7, 3));
  Bitmap32 dst(5, 3, 0);
  drawBilinear(dst, dst.boundsRect(), src, src.boundsRect());
  EXPECT_EQ(dst, src);
  // 2 x 1 onto 1 x 1: the centre falls between the two pixels.
  Bitmap32 pair(2, 1);
  pair.setPixel(0, 0, rgb(0, 100, 0));
  pair.setPixel(1, 0, rgb(200, 0, 0));
  Bitmap32 one(1, 1, 0);
  drawBilinear(one, one.boundsRect(), pair, pair.boundsRect());
  EXPECT_EQ(one.pixel(0, 0), rgb(100, 50, 0));
}

TEST(Bilinear, ClipsDestinationAndClampsSource) {
  Bitmap32 src(2, 2, rgb(10, 20, 30));
  Bitmap32 dst(3, 3, kBlack);
  // Destination partly outside: the visible part is drawn, nothing else touched.
  drawBilinear(dst, {-3, 1, 3, 7}, src, src.boundsRect());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(dst.pixel(x, y), y >= 1 ? rgb(10, 20, 30) : kBlack) << x << "," << y;
  // A source rectangle beyond the bitmap repeats the edge instead of reading outside.
  Bitmap32 d2(4, 4, kBlack);
  drawBilinear(d2, d2.boundsRect(), src, {-5, -5, 10, 10});
  EXPECT_EQ(d2.pixel(0, 0), rgb(10, 20, 30));
  EXPECT_EQ(d2.pixel(3, 3), rgb(10, 20, 30));
  drawBilinear(d2, {0, 0, 0, 4}, src, src.boundsRect());  // empty: no effect, no crash
}

// An opaque picture of scattered colours, different for each seed.
static Bitmap32 scatteredPicture(int w, int h, unsigned seed) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, (Pixel(x * 37 + y * 101 + seed) * 2654435761u) | 0xFF000000u);
  return b;
}

// The one-pass fade frames give exactly the pixels of the copy-then-blend they replace,
// over odd widths (the vector loops' tails) and bitmaps of different sizes (clipping).
TEST(blend, MixAndScaleEqualCopyThenBlend) {
  const Bitmap32 bottom = scatteredPicture(19, 7, 1), top = scatteredPicture(19, 7, 2),
                 small = scatteredPicture(5, 3, 3);
  for (unsigned a : {0u, 1u, 77u, 128u, 254u, 255u, 300u}) {
    Bitmap32 expected, mixed(19, 7, kBlack);
    expected.assign(bottom);
    blendDraw(expected, 0, 0, top, a);
    mixOpaque(mixed, bottom, top, a);
    EXPECT_EQ(mixed, expected) << a;

    Bitmap32 black(19, 7, 0), scaled(19, 7, kWhite);
    blendDraw(black, 0, 0, top, a);
    scaleDraw(scaled, top, a);
    EXPECT_EQ(scaled, black) << a;

    Bitmap32 clipped(19, 7, kWhite), partly(19, 7, kWhite);
    partly.fillRect(Rect(0, 0, 5, 3), 0);
    blendDraw(partly, 0, 0, small, a);
    scaleDraw(clipped, small, a);
    EXPECT_EQ(clipped, partly) << a;
  }
}

// The one-pass masked draw equals its three steps through full-size layers: stretch the
// mask and the picture over R, the mask's blue becomes the alpha, blend onto the frame.
// R inside, across and beyond the frame's edges; masks with grey ramps and smaller or
// larger than R.
TEST(blend, MaskedBilinearEqualsLayersThenBlend) {
  Bitmap32 ramp(9, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) ramp.setPixel(x, y, x < 3 ? kBlack : x > 6 ? kWhite : rgb(0, 0, 40 * x + y));
  const Bitmap32 pic = scatteredPicture(23, 17, 5), bigMask = scatteredPicture(50, 40, 9);
  const Rect rects[] = {Rect(2, 3, 30, 20), Rect(-6, -4, 12, 30), Rect(20, 10, 60, 50), Rect(0, 0, 1, 1)};
  const Bitmap32* masks[] = {&ramp, &bigMask};
  for (const Bitmap32* mask : masks) {
    for (const Rect& R : rects) {
      const Bitmap32 frame0 = scatteredPicture(33, 25, 1);
      Bitmap32 expected = frame0, oneStep = frame0;
      const Rect visible = R.intersected(expected.boundsRect());
      if (!visible.isEmpty()) {
        const Rect local = R.offsetted(-visible.left, -visible.top);
        Bitmap32 layer(visible.width(), visible.height()),
            maskLayer(visible.width(), visible.height(), kBlack);
        drawBilinear(maskLayer, local, *mask, mask->boundsRect());
        drawBilinear(layer, local, pic, pic.boundsRect());
        alphaFromMaskBlue(layer, maskLayer);
        blendDraw(expected, visible.left, visible.top, layer);
      }
      drawBilinearMasked(oneStep, R, pic, *mask);
      EXPECT_EQ(oneStep, expected) << R.left << "," << R.top << "," << R.right << "," << R.bottom;
    }
  }
  Bitmap32 untouched = scatteredPicture(33, 25, 1);
  drawBilinearMasked(untouched, Rect(0, 0, 33, 25), pic, Bitmap32());
  EXPECT_EQ(untouched, scatteredPicture(33, 25, 1));
}

// The draw from a fractional window of a picture (a moving picture's frame): where its
// samples fall, what it does at the picture's edges and with bad windows, that row bands
// give one pass's bytes, and that a window moved by a fraction of a pixel moves the picture
// on the screen by as much, with no whole-pixel steps.
namespace {

Bitmap32 drawn(int w, int h, const Bitmap32& src, const RectF& window) {
  Bitmap32 out(w, h, kBlack);
  drawBilinearWindow(out, out.boundsRect(), src, window);
  return out;
}

}  // namespace

TEST(BilinearWindow, WholePictureWindowGivesTheWholePixelDrawing) {
  const Bitmap32 src = scatteredPicture(23, 17, 3);
  for (const Rect& to : {Rect(0, 0, 23, 17), Rect(0, 0, 61, 40), Rect(0, 0, 9, 7), Rect(-5, 3, 30, 19)}) {
    Bitmap32 want(31, 21, kBlack), got(31, 21, kBlack);
    drawBilinear(want, to, src, src.boundsRect());
    drawBilinearWindow(got, to, src, {0, 0, 23, 17});
    EXPECT_EQ(got, want) << to.left << "," << to.top << "," << to.right << "," << to.bottom;
  }
}

// One row of four pixels with red 0, 100, 200, 250 (green keeps the index).
TEST(BilinearWindow, SamplesFallAtTheWindowsPixelCentres) {
  Bitmap32 src(4, 1);
  const unsigned reds[4] = {0, 100, 200, 250};
  for (int x = 0; x < 4; ++x) src.setPixel(x, 0, rgb(reds[x], x, 0));
  struct Case {
    RectF window;
    int w;
    unsigned want[2];
  };
  const Case cases[] = {
      // An inner whole-pixel window is a copy: its edges are not smeared like a picture's.
      {{1, 0, 2, 1}, 2, {100, 200}},
      // Half a pixel on: each sample halfway between two source pixels.
      {{0.5, 0, 2, 1}, 2, {50, 150}},
      // A quarter pixel on from pixel 2: 200 + 50 / 4, rounded.
      {{2.25, 0, 1, 1}, 1, {213, 0}},
      // Beyond the right edge the last pixel repeats.
      {{3.5, 0, 2, 1}, 2, {250, 250}},
      // Beyond the left edge the first pixel repeats; the second sample is at -0.5 + 1.
      {{-1.5, 0, 2, 1}, 2, {0, 0}},
      {{-1, 0, 2, 1}, 2, {0, 0}},
      // Enlarged 2x: centres at 1.25 and 1.75, samples a quarter pixel either side of 1.
      {{1.0, 0, 1, 1}, 2, {75, 125}},
  };
  for (const Case& c : cases) {
    const Bitmap32 out = drawn(c.w, 1, src, c.window);
    for (int x = 0; x < c.w; ++x)
      EXPECT_EQ(redOf(out.pixel(x, 0)), c.want[x]) << c.window.x << " pixel " << x;
  }
  // A window wholly beyond the picture's corner repeats the corner pixel.
  const Bitmap32 pic = scatteredPicture(5, 4, 1);
  const Bitmap32 out = drawn(3, 3, pic, {7.5, -9, 2, 2});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out.pixel(x, y), pic.pixel(4, 0));
}

TEST(BilinearWindow, BadWindowsAndEmptyPicturesDrawNothing) {
  const Bitmap32 src = scatteredPicture(8, 8, 2);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const RectF bad[] = {{0, 0, 0, 4},   {0, 0, 4, -1},  {nan, 0, 4, 4},
                       {0, inf, 4, 4}, {0, 0, inf, 4}, {1e12, 0, 4, 4}};
  for (const RectF& w : bad) EXPECT_EQ(drawn(6, 5, src, w), Bitmap32(6, 5, kBlack)) << w.x << " " << w.width;
  EXPECT_EQ(drawn(6, 5, Bitmap32(), {0, 0, 4, 4}), Bitmap32(6, 5, kBlack));
  Bitmap32 out(6, 5, kBlack);
  drawBilinearWindow(out, Rect(2, 2, 2, 9), src, {0, 0, 4, 4});
  EXPECT_EQ(out, Bitmap32(6, 5, kBlack));
}

// A frame drawn in row bands, in any order, with a destination cut on every side.
TEST(BilinearWindow, RowBandsGiveOnePassBytes) {
  const Bitmap32 src = scatteredPicture(90, 70, 4);
  const Rect to(-7, -5, 61, 47);
  const RectF window{3.37, 11.81, 71.3, 53.9};
  Bitmap32 whole = scatteredPicture(50, 40, 9), banded = whole;
  drawBilinearWindow(whole, to, src, window);
  const std::pair<int, int> bands[] = {{33, 1 << 30}, {-4, 7}, {7, 12}, {20, 33}, {12, 20}};
  for (const auto& [top, end] : bands) drawBilinearWindow(banded, to, src, window, top, end);
  EXPECT_EQ(banded, whole);
  Bitmap32 none = scatteredPicture(50, 40, 9);
  drawBilinearWindow(none, to, src, window, 25, 25);
  EXPECT_EQ(none, scatteredPicture(50, 40, 9));
}

TEST(BilinearWindow, AMoveOf1Over256PixelChangesTheFrame) {
  const Bitmap32 src = scatteredPicture(40, 30, 5);
  for (const RectF& w : {RectF{5, 4, 20, 15}, RectF{5.3, 4.7, 24.1, 18.3}}) {
    const Bitmap32 at = drawn(20, 15, src, w);
    EXPECT_NE(drawn(20, 15, src, {w.x + 1.0 / 256, w.y, w.width, w.height}), at) << w.x;
    EXPECT_NE(drawn(20, 15, src, {w.x, w.y + 1.0 / 256, w.width, w.height}), at) << w.x;
    EXPECT_EQ(drawn(20, 15, src, {w.x + 1.0 / 65536 / 4, w.y, w.width, w.height}), at) << w.x;
  }
}

namespace {

// A vertical edge between black and white, at source x = 40, over a linear ramp of
// `ramp` pixels (0: a hard edge).
Bitmap32 edgePicture(int ramp) {
  Bitmap32 b(96, 2);
  for (int x = 0; x < 96; ++x) {
    const double c =
        ramp == 0 ? (x < 40 ? 0.0 : 1.0) : std::clamp((x + 0.5 - 40 + ramp / 2.0) / ramp, 0.0, 1.0);
    const unsigned v = unsigned(std::lround(c * 255));
    for (int y = 0; y < 2; ++y) b.setPixel(x, y, rgb(v, v, v));
  }
  return b;
}

// Where the edge shows in a drawn row: its dark part, in destination pixels.
double edgeAt(const Bitmap32& row) {
  double dark = 0;
  for (int x = 0; x < row.width(); ++x) dark += (255.0 - redOf(row.pixel(x, 0))) / 255.0;
  return dark;
}

// The same measure of the exact bilinear row, in double precision: the reference that only
// the 8-bit weights and the 8-bit channels stand apart from.
double exactEdgeAt(const Bitmap32& src, int w, double x, double scale) {
  double dark = 0;
  for (int k = 0; k < w; ++k) {
    const double s = std::clamp(x + (k + 0.5) * scale - 0.5, 0.0, double(src.width() - 1));
    const int i = std::min(int(s), src.width() - 2);
    const double f = s - i;
    dark += 1 - (redOf(src.pixel(i, 0)) * (1 - f) + redOf(src.pixel(i + 1, 0)) * f) / 255.0;
  }
  return dark;
}

}  // namespace

// The motion's windows: a shrink of up to 1.25 source pixels per screen pixel (the picture
// is prepared at the screen's size times the largest zoom), the screen's own scale, and an
// enlargement. The window slides by 1/64 pixel for four pixels: the edge's drawn position
// follows the exact bilinear one at every step (so it moves by the matching fraction each
// time, never by a whole pixel), and stays near the geometric edge.
TEST(BilinearWindow, FractionalMovesMoveAnEdgeSmoothly) {
  struct Case {
    int ramp;
    double scale;  // source pixels per destination pixel
  };
  const Case cases[] = {{0, 1.0}, {0, 0.8}, {0, 1.25}, {2, 1.25}, {2, 1.1}, {1, 1.0}};
  for (const Case& c : cases) {
    const Bitmap32 src = edgePicture(c.ramp);
    const int w = 48;
    for (int step = 0; step <= 256; ++step) {
      const double x = 20 + step / 64.0;
      const double at = edgeAt(drawn(w, 1, src, {x, 0, w * c.scale, 1}));
      EXPECT_NEAR(at, exactEdgeAt(src, w, x, c.scale), 0.01)
          << "ramp " << c.ramp << " scale " << c.scale << " step " << step;
      EXPECT_NEAR(at, (40 - x) / c.scale, 0.1)
          << "ramp " << c.ramp << " scale " << c.scale << " step " << step;
    }
  }
}
