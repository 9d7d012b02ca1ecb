// The zooms' stretch must give exactly the pixels of the canvas copy it stands in for.
#include <gtest/gtest.h>

#include "Effects2Fixture.h"
#include "graphics/NearestStretch.h"

namespace show::testing {
namespace {

// Each case is a destination and then a source rectangle. They cover equal size, enlarging,
// shrinking, either rectangle reaching past its bitmap, a single pixel and an empty destination,
// where nothing may be drawn.
TEST(NearestStretch, SamePixelsAsCopyRect) {
  const Bitmap32 src = NewPic(37, 23);
  const Rect cases[][2] = {
      {Rect(0, 0, 37, 23), Rect(0, 0, 37, 23)},     {Rect(0, 0, 10, 23), Rect(0, 0, 37, 23)},
      {Rect(5, 3, 30, 9), Rect(0, 0, 37, 23)},      {Rect(-7, -3, 20, 40), Rect(2, 1, 35, 20)},
      {Rect(0, 0, 37, 5), Rect(0, 0, 37, 23)},      {Rect(3, 2, 40, 30), Rect(-5, -4, 12, 9)},
      {Rect(30, 0, 37, 23), Rect(18, 0, 37, 23)},   {Rect(0, 0, 60, 50), Rect(0, 0, 37, 23)},
      {Rect(0, 0, 1, 1), Rect(0, 0, 37, 23)},       {Rect(10, 10, 10, 20), Rect(0, 0, 37, 23)},
  };
  for (const auto& c : cases) {
    // Both start from the same picture, so the comparison also catches a pixel written outside the
    // clipped destination.
    Bitmap32 a = OldPic(37, 23), b = OldPic(37, 23);
    copyRect(a, c[0], src, c[1]);
    stretchNearest(b, c[0], src, c[1]);
    EXPECT_EQ(a, b) << c[0].left << "," << c[0].top << "," << c[0].right << "," << c[0].bottom << " <- " << c[1].left
                    << "," << c[1].top << "," << c[1].right << "," << c[1].bottom;
  }
}

}  // namespace
}  // namespace show::testing
