// The zooms' stretch must give exactly the pixels of the canvas copy it stands in for.
#include <gtest/gtest.h>

#include <vector>

#include "transitions/EffectsFixture.h"
#include "graphics/NearestStretch.h"

namespace show::testing {
namespace {

TEST(NearestStretch, SamePixelsAsCopyRect) {
  const Bitmap32 src = newPic(37, 23);
  const Rect cases[][2] = {
      {Rect(0, 0, 37, 23), Rect(0, 0, 37, 23)},   {Rect(0, 0, 10, 23), Rect(0, 0, 37, 23)},
      {Rect(5, 3, 30, 9), Rect(0, 0, 37, 23)},    {Rect(-7, -3, 20, 40), Rect(2, 1, 35, 20)},
      {Rect(0, 0, 37, 5), Rect(0, 0, 37, 23)},    {Rect(3, 2, 40, 30), Rect(-5, -4, 12, 9)},
      {Rect(30, 0, 37, 23), Rect(18, 0, 37, 23)}, {Rect(0, 0, 60, 50), Rect(0, 0, 37, 23)},
      {Rect(0, 0, 1, 1), Rect(0, 0, 37, 23)},     {Rect(10, 10, 10, 20), Rect(0, 0, 37, 23)},
  };
  for (const auto& c : cases) {
    Bitmap32 a = oldPic(37, 23), b = oldPic(37, 23);
    copyRect(a, c[0], src, c[1]);
    stretchNearest(b, c[0], src, c[1]);
    EXPECT_EQ(a, b) << c[0].left << "," << c[0].top << "," << c[0].right << "," << c[0].bottom << " <- "
                    << c[1].left << "," << c[1].top << "," << c[1].right << "," << c[1].bottom;
  }
}

// Several parts in one sweep: side by side (the door and quattro zooms), stacked, partly
// outside the bitmap, and overlapping, where the later part must end on top.
TEST(NearestStretch, PartsInOneSweepEqualOneAfterAnother) {
  const Bitmap32 src = newPic(37, 23);
  const std::vector<std::vector<StretchPart>> cases = {
      {{Rect(0, 0, 7, 23), Rect(0, 0, 18, 23)}, {Rect(30, 0, 37, 23), Rect(18, 0, 37, 23)}},
      {{Rect(0, 0, 37, 4), Rect(0, 0, 37, 11)}, {Rect(0, 19, 37, 23), Rect(0, 11, 37, 23)}},
      {{Rect(2, 1, 9, 6), Rect(0, 0, 18, 11)},
       {Rect(20, 1, 27, 6), Rect(18, 0, 37, 11)},
       {Rect(2, 13, 9, 20), Rect(0, 11, 18, 23)},
       {Rect(-4, 12, 40, 30), Rect(18, 11, 37, 23)}},
      {{Rect(0, 0, 30, 20), Rect(0, 0, 10, 10)}, {Rect(5, 2, 20, 22), Rect(3, 0, 37, 23)}},
      {{Rect(0, 0, 0, 23), Rect(0, 0, 18, 23)}, {Rect(36, 0, 37, 23), Rect(18, 0, 37, 23)}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Bitmap32 a = oldPic(37, 23), b = oldPic(37, 23);
    for (const StretchPart& p : cases[i]) copyRect(a, p.dstRect, src, p.srcRect);
    stretchNearest(b, src, cases[i]);
    EXPECT_EQ(a, b) << "case " << i;
  }
}

}  // namespace
}  // namespace show::testing
