#include <gtest/gtest.h>

#include "graphics/Bitmap32.h"

using namespace show;

namespace {
// 2 x 2 source with four distinct pixels.
Bitmap32 quad() {
  Bitmap32 b(2, 2);
  b.setPixel(0, 0, rgb(1, 0, 0));
  b.setPixel(1, 0, rgb(2, 0, 0));
  b.setPixel(0, 1, rgb(3, 0, 0));
  b.setPixel(1, 1, rgb(4, 0, 0));
  return b;
}
}  // namespace

TEST(CopyRect, StretchesNearestNeighbour) {
  Bitmap32 dst(4, 4, kBlack);
  copyRect(dst, dst.boundsRect(), quad(), {0, 0, 2, 2});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(redOf(dst.pixel(x, y)), 1u + x / 2 + 2 * (y / 2)) << x << "," << y;
}

TEST(CopyRect, ClipsBothRectanglesConsistently) {
  // A slide at its first frame: the picture's right half lands on the left of the screen.
  Bitmap32 dst(2, 2, kBlack);
  copyRect(dst, {-1, 0, 1, 2}, quad(), {0, 0, 2, 2});
  EXPECT_EQ(redOf(dst.pixel(0, 0)), 2u);
  EXPECT_EQ(redOf(dst.pixel(0, 1)), 4u);
  EXPECT_EQ(dst.pixel(1, 0), kBlack);
  // Source partly outside its bitmap: only the part inside is copied.
  Bitmap32 d2(2, 2, kBlack);
  copyRect(d2, {0, 0, 2, 2}, quad(), {1, 1, 3, 3});
  EXPECT_EQ(redOf(d2.pixel(0, 0)), 4u);
  EXPECT_EQ(d2.pixel(1, 0), kBlack);
  EXPECT_EQ(d2.pixel(0, 1), kBlack);
}

TEST(Rect, IntersectionAndEmptiness) {
  EXPECT_EQ(Rect(0, 0, 10, 10).intersected({5, 5, 20, 20}), Rect(5, 5, 10, 10));
  EXPECT_TRUE(Rect(0, 0, 10, 10).intersected({10, 0, 20, 10}).isEmpty());
  EXPECT_EQ(Rect(10, 10, 0, 0).normalized(), Rect(0, 0, 10, 10));
  EXPECT_TRUE(Rect(10, 10, 0, 0).isEmpty());
}
