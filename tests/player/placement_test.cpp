/*
 * Pins the integer geometry that places pictures and videos in a frame, mostly by exact
 * rectangles. The arguments run frame size first, then picture size or the video's rectangle. For
 * random places the tests check size and bounds over many draws instead.
 */
#include <gtest/gtest.h>

#include "player/Placement.h"

namespace show {
namespace {

// Height limits the fourth row: 641 x 768 / 481 = 1023.47, so the width is 1023 and the spare
// column stays on the right. A zero picture width yields the whole frame.
TEST(Placement, FitRectExamples) {
  struct Case {
    int W, H, w, h;
    Rect r;
  } cases[] = {
      {800, 600, 1000, 700, {0, 20, 800, 580}},
      // Halves go to the even neighbour: 511.5 -> 512 and 512.5 -> 512.
      {1024, 768, 2048, 1023, {0, 128, 1024, 640}},
      {1024, 768, 2048, 1025, {0, 128, 1024, 640}},
      {1024, 768, 641, 481, {0, 0, 1023, 768}},
      {800, 600, 400, 300, {0, 0, 800, 600}},
      {800, 600, 0, 300, {0, 0, 800, 600}},
      {0, 600, 10, 10, {0, 0, 0, 600}},
  };
  for (const auto& c : cases) EXPECT_EQ(fitRect(c.W, c.H, c.w, c.h), c.r) << c.w << "x" << c.h;
}

// Mode 0 fits, 1 fills the frame and 2 centres at the picture's own size, where a larger picture
// gets negative edges: (800 - 1000) / 2 = -100.
TEST(Placement, SizeModeRectangles) {
  struct Case {
    int mode, W, H, w, h;
    Rect r;
  } cases[] = {
      {0, 800, 600, 1000, 500, {0, 100, 800, 500}},
      {0, 1024, 768, 400, 300, {0, 0, 1024, 768}},
      {0, 800, 600, 333, 500, {201, 0, 599, 600}},  // 398 wide, not 399
      {1, 800, 600, 333, 500, {0, 0, 800, 600}},
      {2, 800, 600, 1000, 700, {-100, -50, 900, 650}},
      {2, 800, 600, 201, 101, {299, 249, 500, 350}},
      {2, 800, 600, 1001, 601, {-100, 0, 901, 601}},  // -201 div 2 = -100: truncation
  };
  for (const auto& c : cases) {
    Random random(1);
    EXPECT_EQ(placementRect(c.mode, c.W, c.H, c.w, c.h, random), c.r) << "mode " << c.mode;
  }
}

TEST(Placement, RandomPlaceStaysInsideTheFrame) {
  Random random(11);
  for (int k = 0; k < 200; ++k) {
    const Rect r = placementRect(3, 800, 600, 300, 200, random);
    ASSERT_EQ(r.width(), 300);
    ASSERT_EQ(r.height(), 200);
    ASSERT_GE(r.left, 0);
    ASSERT_GE(r.top, 0);
    ASSERT_LT(r.right, 800);  // Random(500) never reaches the right edge
    ASSERT_LT(r.bottom, 600);
  }
  // Exactly as wide as the frame: x is 0.
  EXPECT_EQ(placementRect(3, 800, 600, 800, 100, random).left, 0);
  // Larger: fitted first, then placed inside.
  const Rect big = placementRect(7, 800, 600, 1000, 700, random);
  // At 800 wide the height is 700 x 0.8 = 560, which leaves no room sideways and 40 rows to move
  // in.
  EXPECT_EQ(big.width(), 800);
  EXPECT_EQ(big.height(), 560);
  EXPECT_EQ(big.left, 0);
  EXPECT_GE(big.top, 0);
  EXPECT_LE(big.bottom, 600);
}

// Zero width gives an empty rectangle here, unlike fitRect, which returns the whole frame.
TEST(Placement, PictureWithoutPixelsGetsNothing) {
  Random random(1);
  for (int mode = 0; mode < 4; ++mode) EXPECT_TRUE(placementRect(mode, 800, 600, 0, 10, random).isEmpty());
}

TEST(Placement, PlaceVideoExamples) {
  Random random(1);
  EXPECT_EQ(placeVideo(1, 1024, 768, {0, 0, 320, 240}, random), Rect(0, 0, 1024, 768));
  // The expected size is one more than the video's, 321 x 241, while the corner comes from the
  // plain size: (1024 - 320) / 2 = 352.
  EXPECT_EQ(placeVideo(2, 1024, 768, {0, 0, 320, 240}, random), Rect::fromSize(352, 264, 321, 241));
  EXPECT_EQ(placeVideo(0, 1024, 768, {0, 0, 640, 480}, random), Rect::fromSize(0, 0, 1024, 769));
  // Centre mode with a video larger than the screen falls back to the fitted panel.
  EXPECT_EQ(placeVideo(2, 1024, 768, {0, 0, 2000, 1000}, random),
            placeVideo(0, 1024, 768, {0, 0, 2000, 1000}, random));
  for (int k = 0; k < 50; ++k) {
    const Rect r = placeVideo(3, 1024, 768, {0, 0, 320, 240}, random);
    ASSERT_EQ(r.width(), 321);
    ASSERT_EQ(r.height(), 241);
    ASSERT_GE(r.left, 0);
    ASSERT_LE(r.right, 1024);
    ASSERT_GE(r.top, 0);
    ASSERT_LE(r.bottom, 768);
  }
}

}  // namespace
}  // namespace show
