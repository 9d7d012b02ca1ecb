#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <set>

#include "graphics/Arith.h"
#include "graphics/Region.h"
#include "player/Gradient.h"

using namespace show;

namespace {

constexpr std::uint32_t kRed = 0x000000FF;  // 0x00BBGGRR
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint8_t kStyles[] = {1, 0, 2, 3, 4, 5, 10, 12};

Bitmap32 gradient(std::uint8_t style, std::uint32_t c1, std::uint32_t c2, int w, int h) {
  Bitmap32 b(w, h, rgb(1, 2, 3));
  drawGradient(b, style, c1, c2, {0, 0, w, h});
  return b;
}

// Band i of 255 between red and blue: red falls, blue rises.
Pixel redToBlue(int i, int n = 255) {
  return rgb(unsigned(255 + mulDiv(i, -255, n)) & 255, 0, unsigned(mulDiv(i, 255, n)) & 255);
}

// The nested styles painted literally, every band over the previous ones, as the oracle
// for the painter that skips hidden pixels.
Bitmap32 paintedInOrder(std::uint8_t style, int W, int H) {
  Bitmap32 b(W, H, kBlack);
  if (style == 2) {
    double x1 = -W / 4.0, x2 = W + W / 4.0 + 4, y1 = -H / 4.0, y2 = H + H / 4.0 + 4;
    const double dx = (W / 4.0 + W / 2.0) / 155, dy = (H / 4.0 + H / 2.0) / 155;
    for (int i = 0; i <= 155; ++i) {
      x1 += dx, x2 -= dx, y1 += dy, y2 -= dy;
      fillEllipse(b, {truncToInt(x1), truncToInt(y1), truncToInt(x2), truncToInt(y2)}, redToBlue(i, 155));
    }
  } else if (style == 3) {
    double x1 = 0, x2 = W, y1 = 0, y2 = H;
    for (int i = 0; i <= 255; ++i) {
      b.fillRect({truncToInt(x1), truncToInt(y1), truncToInt(x2), truncToInt(y2)}, redToBlue(i));
      x1 += W / 2.0 / 255, x2 -= W / 2.0 / 255, y1 += H / 2.0 / 255, y2 -= H / 2.0 / 255;
    }
  } else if (style == 12) {
    for (int i = 0; i <= 255; ++i) {
      const int x = mulDiv(i, W / 2, 255), y = mulDiv(i, H / 2, 255);
      const std::array<Vertex, 4> q{{{x, y}, {0, H}, {W - x, H - y}, {W, 0}}};
      fillPolygon(b, q, redToBlue(i));
    }
  }
  return b;
}

}  // namespace

TEST(Gradient, PlayerStyleTable) {
  const std::uint8_t expect[] = {1, 0, 2, 3, 4, 5, 10, 12};
  for (int g = 1; g <= 8; ++g) EXPECT_EQ(gradientStyleToStyle(g), expect[g - 1]) << g;
  EXPECT_EQ(gradientStyleToStyle(0), 1);
  EXPECT_EQ(gradientStyleToStyle(9), 1);
  EXPECT_EQ(gradientStyleToStyle(-3), 1);
}

TEST(Gradient, EqualColoursGiveAUniformFill) {
  for (std::uint8_t style : kStyles)
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{300, 41}}) {
      const Bitmap32 b = gradient(style, 0x00336699, 0x00336699, w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(b.pixel(x, y), fromColorRef(0x00336699))
              << "style " << int(style) << " at " << x << "," << y;
    }
}

TEST(Gradient, HorizontalOnNarrowAndWideAreas) {
  // 100 columns: bands 0 and 255 are empty, column 0 has band 1, column 99 band 254.
  const Bitmap32 narrow = gradient(0, kRed, kBlue, 100, 3);
  EXPECT_EQ(narrow.pixel(0, 2), redToBlue(1));
  EXPECT_EQ(narrow.pixel(99, 0), redToBlue(254));
  std::set<Pixel> colours;
  for (int x = 0; x < 100; ++x) colours.insert(narrow.pixel(x, 1));
  EXPECT_EQ(colours.size(), 100u);
  // 800 columns: every band shows, the edges carry the two colours exactly.
  const Bitmap32 wide = gradient(0, kRed, kBlue, 800, 2);
  EXPECT_EQ(wide.pixel(0, 0), fromColorRef(kRed));
  EXPECT_EQ(wide.pixel(799, 1), fromColorRef(kBlue));
  colours.clear();
  for (int x = 0; x < 800; ++x) colours.insert(wide.pixel(x, 0));
  EXPECT_EQ(colours.size(), 256u);
  // The vertical style is the same along rows.
  const Bitmap32 vertical = gradient(1, kRed, kBlue, 2, 800);
  EXPECT_EQ(vertical.pixel(1, 0), fromColorRef(kRed));
  EXPECT_EQ(vertical.pixel(0, 799), fromColorRef(kBlue));
  EXPECT_EQ(gradient(1, kRed, kBlue, 3, 100).pixel(2, 99), redToBlue(254));
}

TEST(Gradient, EllipticCornersAreCoveredFromThirtyTwoPixels) {
  // From 32 x 32 on the outermost ellipses reach the corners. Several of the first boxes
  // truncate to the same integers, so pixel (0, 0) shows one of the first few bands rather
  // than band 0 itself (the other corners lie nearer the centre, (W/2 + 2, H/2 + 2), and
  // later bands reach them); the exact colours are checked by the in-order oracle below.
  for (const auto& [w, h] : {std::pair{32, 32}, std::pair{40, 90}, std::pair{640, 360}}) {
    const Bitmap32 b = gradient(2, kRed, kBlue, w, h);
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
      EXPECT_NE(b.pixel(x, y), kBlack) << w << "x" << h << " at " << x << "," << y;
    EXPECT_LE(blueOf(b.pixel(0, 0)), unsigned(mulDiv(8, 255, 155))) << w << "x" << h;
    // Towards the centre (W/2 + 2, H/2 + 2) the colour closes in on the second one.
    EXPECT_GT(blueOf(b.pixel(w / 2 + 2, h / 2 + 2)), 245u) << w << "x" << h;
  }
  // Below that the corners stay as the fresh off-screen bitmap left them.
  EXPECT_EQ(gradient(2, kRed, kBlue, 20, 20).pixel(0, 0), kBlack);
}

TEST(Gradient, MirroredRowsAndColumns) {
  const Bitmap32 rows = gradient(4, kRed, kBlue, 5, 600);
  EXPECT_EQ(rows.pixel(0, 0), fromColorRef(kRed));
  EXPECT_EQ(rows.pixel(4, 300), fromColorRef(kBlue));
  EXPECT_EQ(rows.pixel(2, 599), fromColorRef(kRed)) << "bottom row mirrors row 0";
  // Row y has band min(y, 599 - y); the two middle rows both carry band 300, the later
  // band of each step painting over the mirror of the one before.
  for (int y = 0; y < 600; ++y) {
    const int band = (y == 299 || y == 300) ? 300 : std::min(y, 599 - y);
    ASSERT_EQ(rows.pixel(1, y), redToBlue(band, 300)) << y;
  }
  // Odd sizes: the single middle column carries the second colour.
  const Bitmap32 cols = gradient(5, kRed, kBlue, 7, 2);
  const Pixel expect[7] = {redToBlue(0, 3), redToBlue(1, 3), redToBlue(2, 3), redToBlue(3, 3),
                           redToBlue(2, 3), redToBlue(1, 3), redToBlue(0, 3)};
  for (int x = 0; x < 7; ++x) EXPECT_EQ(cols.pixel(x, 1), expect[x]) << x;
}

TEST(Gradient, DegenerateAreas) {
  // Zero width or height: the canvas keeps what it had.
  for (std::uint8_t style : kStyles)
    for (const Rect area : {Rect(0, 0, 0, 10), Rect(0, 0, 10, 0), Rect(5, 5, -3, 4)}) {
      Bitmap32 b(4, 4, rgb(1, 2, 3));
      drawGradient(b, style, kRed, kBlue, area);
      EXPECT_EQ(b, Bitmap32(4, 4, rgb(1, 2, 3))) << int(style);
    }
  // Styles 4 and 5 across fewer than two pixels: MulDiv's -1 empties every band, and the
  // unpainted off-screen bitmap (black) is copied.
  EXPECT_EQ(gradient(4, kRed, kBlue, 6, 1), Bitmap32(6, 1, kBlack));
  EXPECT_EQ(gradient(5, kRed, kBlue, 1, 6), Bitmap32(1, 6, kBlack));
  // Only Area's right and bottom count, and the copy is clipped to the canvas.
  Bitmap32 small(3, 2, rgb(1, 2, 3));
  drawGradient(small, 1, kRed, kRed, {50, 50, 10, 10});
  EXPECT_EQ(small, Bitmap32(3, 2, fromColorRef(kRed)));
  Bitmap32 big(6, 6, rgb(1, 2, 3));
  drawGradient(big, 0, kRed, kRed, {0, 0, 4, 3});
  EXPECT_EQ(big.pixel(3, 2), fromColorRef(kRed));
  EXPECT_EQ(big.pixel(4, 2), rgb(1, 2, 3));
  EXPECT_EQ(big.pixel(3, 3), rgb(1, 2, 3));
}

TEST(Gradient, FanAndFoldCorners) {
  const int W = 300, H = 200;
  const Bitmap32 fan = gradient(10, kRed, kBlue, W, H);
  EXPECT_EQ(fan.pixel(0, 0), fromColorRef(kRed));
  EXPECT_EQ(fan.pixel(W - 1, H - 1), fromColorRef(kRed));
  EXPECT_GE(blueOf(fan.pixel(W - 1, 0)), 254u);
  EXPECT_GE(blueOf(fan.pixel(0, H - 1)), 254u);
  // Along the left and top edges the colour rises monotonically; no pixel is left unpainted.
  for (int y = 1; y < H; ++y) EXPECT_GE(blueOf(fan.pixel(0, y)), blueOf(fan.pixel(0, y - 1))) << y;
  for (int x = 1; x < W; ++x) EXPECT_GE(blueOf(fan.pixel(x, 0)), blueOf(fan.pixel(x - 1, 0))) << x;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_NE(fan.pixel(x, y), kBlack) << x << "," << y;

  const Bitmap32 fold = gradient(12, kRed, kBlue, W, H);
  EXPECT_EQ(fold.pixel(0, 0), fromColorRef(kRed));
  EXPECT_EQ(fold.pixel(W - 1, H - 1), fromColorRef(kRed));
  EXPECT_GE(blueOf(fold.pixel(W / 2, H / 2)), 250u) << "the anti-diagonal reaches the second colour";
  // From a corner towards the centre the colour rises monotonically.
  for (int k = 1; k < 100; ++k)
    EXPECT_GE(blueOf(fold.pixel(3 * k / 2, k)), blueOf(fold.pixel(3 * (k - 1) / 2, k - 1))) << k;
}

TEST(Gradient, NestedStylesMatchPaintingEveryBandInOrder) {
  for (std::uint8_t style : {std::uint8_t(2), std::uint8_t(3), std::uint8_t(12)})
    for (const auto& [w, h] : {std::pair{61, 47}, std::pair{300, 170}, std::pair{1000, 3}, std::pair{2, 9}}) {
      EXPECT_EQ(gradient(style, kRed, kBlue, w, h), paintedInOrder(style, w, h))
          << "style " << int(style) << " " << w << "x" << h;
    }
  // Rectangular: once a step is at least a pixel (510 pixels and more) the border carries
  // the first colour; the centre the second.
  const Bitmap32 r = gradient(3, kRed, kBlue, 520, 530);
  EXPECT_EQ(r.pixel(0, 260), fromColorRef(kRed));
  EXPECT_EQ(r.pixel(519, 529), fromColorRef(kRed));
  EXPECT_GE(blueOf(r.pixel(259, 264)), 254u);
}

TEST(Gradient, ReusedScratchGivesTheSameResult) {
  Bitmap32 scratch, a(50, 40), b(50, 40);
  for (std::uint8_t style : kStyles) {
    drawGradient(a, style, 0x00102030, 0x00F0E0D0, {0, 0, 50, 40}, scratch);
    drawGradient(b, style, 0x00102030, 0x00F0E0D0, {0, 0, 50, 40});
    EXPECT_EQ(a, b) << int(style);
  }
  Bitmap32 c(4, 4);
  drawGradient(c, 99, kRed, kBlue, {0, 0, 4, 4}, scratch);
  EXPECT_EQ(c, Bitmap32(4, 4, kBlack)) << "unknown style: the unpainted bitmap";
}
