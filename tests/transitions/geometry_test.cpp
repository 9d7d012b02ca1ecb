// Exact rectangles and pixels of chosen frames: the edge cases where rounding, odd sizes
// and step counts that do not divide evenly decide what appears where.
#include <gtest/gtest.h>

#include <vector>

#include "TransitionFixture.h"
#include "transitions/Animators.h"

namespace show {
namespace {

using testing::coordPicture;
using testing::coordPixel;
using testing::TransitionRig;

std::vector<Rect> flushesOf(const testing::RunResult& r, std::size_t frame) {
  return r.frames.at(frame - 1).flushes;
}

TEST(SlideGeometry, SlideFromLeftAtFourStepsMovesAQuarterPerFrame) {
  TransitionRig rig;
  const int W = 800, H = 6;
  const auto r = rig.run(5, 4, coordPicture(0, W, H), coordPicture(1, W, H));
  ASSERT_EQ(r.frames.size(), 4u);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const int left = -W + n * 200;  // the picture's left edge: -600, -400, -200, 0
    EXPECT_EQ(flushesOf(r, n), std::vector<Rect>{Rect(0, 0, n * 200, H)});
    const Bitmap32& pic = r.frames[n - 1].picture;
    EXPECT_EQ(pic.pixel(0, 3), coordPixel(1, -left, 3));
    EXPECT_EQ(pic.pixel(n * 200 - 1, 3), coordPixel(1, W - 1, 3));
    if (n < 4) {
      EXPECT_EQ(pic.pixel(n * 200, 3), coordPixel(0, n * 200, 3));  // the old picture stays
    }
  }
}

TEST(SlideGeometry, DoorCloseOnAnOddWidthEndsOnePixelShortOnTheRight) {
  TransitionRig rig;
  const int W = 801, H = 4, S = 4;  // w2 = 400: halves of 400 and 401 pixels
  rig.engine.transSkipFinalCopy = true;
  const auto r = rig.run(9, S, coordPicture(0, W, H), coordPicture(1, W, H));
  ASSERT_EQ(r.frames.size(), 4u);
  // Frame S: the left half is in place (offset +0.5 rounds to 0); the right half's offset
  // is -0.5 and roundHalfEven(800.5) = 800, so it shows one pixel left of its place and the last
  // screen column keeps what frame 3 put there (offset 99.625: column 700).
  EXPECT_EQ(flushesOf(r, 4), (std::vector<Rect>{Rect(0, 0, 400, H), Rect(400, 0, 800, H)}));
  EXPECT_EQ(r.screen.pixel(0, 1), coordPixel(1, 0, 1));
  EXPECT_EQ(r.screen.pixel(399, 1), coordPixel(1, 399, 1));
  EXPECT_EQ(r.screen.pixel(400, 1), coordPixel(1, 401, 1));
  EXPECT_EQ(r.screen.pixel(799, 1), coordPixel(1, 800, 1));
  EXPECT_EQ(r.screen.pixel(800, 1), coordPixel(1, 700, 1));
}

TEST(SlideGeometry, FallingColumnsStopShortWhenStepsAreNotAMultipleOfFour) {
  TransitionRig rig;
  const int W = 100, H = 767, S = 37;  // q = 9: the tenth column has 37 + 81 steps
  rig.engine.transSkipFinalCopy = true;
  const auto r = rig.run(14, S, coordPicture(0, W, H), coordPicture(1, W, H), false);
  ASSERT_EQ(r.frames.size(), 118u);
  // Column 10 starts at roundHalfEven(0.75 * 767 * 9 - 7670) = -2493 and moves 767 / 37 per frame:
  // after 118 steps its offset is about -46.9, so it covers rows 0..720 with rows 47..767.
  EXPECT_EQ(flushesOf(r, 118).back(), Rect(90, 0, 100, 720));
  EXPECT_EQ(r.screen.pixel(95, 0), coordPixel(1, 95, 47));
  EXPECT_EQ(r.screen.pixel(95, 719), coordPixel(1, 95, 766));
  // The first column landed exactly.
  EXPECT_EQ(r.screen.pixel(5, 0), coordPixel(1, 5, 0));
}

TEST(UnfoldGeometry, UnfoldFromLeftAndRightAtFourSteps) {
  TransitionRig rig;
  const int W = 800, H = 3;
  const auto left = rig.run(23, 4, coordPicture(0, W, H), coordPicture(1, W, H), false);
  ASSERT_EQ(left.frames.size(), 4u);
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(flushesOf(left, n), std::vector<Rect>{Rect((n - 1) * 200, 0, n * 200, H)}) << n;

  // From the right: one frame more, the last band lies left of the image and copies nothing.
  const auto right = rig.run(24, 4, coordPicture(0, W, H), coordPicture(1, W, H), false);
  ASSERT_EQ(right.frames.size(), 5u);
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(flushesOf(right, n), std::vector<Rect>{Rect(W - n * 200, 0, W - (n - 1) * 200, H)}) << n;
  EXPECT_TRUE(flushesOf(right, 5).empty());
}

TEST(LineGeometry, VerticalLinesFromSidesFirstFrame) {
  TransitionRig rig;
  const auto r = rig.run(43, 100, coordPicture(0, 800, 600), coordPicture(1, 800, 600), false);
  ASSERT_EQ(r.frames.size(), 100u);
  EXPECT_EQ(flushesOf(r, 1), (std::vector<Rect>{Rect(0, 0, 4, 600), Rect(796, 0, 800, 600)}));
  EXPECT_EQ(flushesOf(r, 2), (std::vector<Rect>{Rect(8, 0, 12, 600), Rect(788, 0, 792, 600)}));
}

TEST(LineGeometry, SweepAndDownloadFrameCounts) {
  TransitionRig rig;
  struct Row {
    int id, w, h, steps;
    std::size_t frames;
  } rows[] = {
      {61, 40, 30, 100, 331},    // T = 33: ten columns of 33 frames, the even ones one more
      {61, 40, 30, 4, 41},       // T is at least 4
      {63, 800, 300, 800, 300},  // T = min(200, 75): a quarter of the height, four passes
  };
  for (const Row& row : rows) {
    const auto r =
        rig.run(row.id, row.steps, coordPicture(0, row.w, row.h), coordPicture(1, row.w, row.h), false);
    EXPECT_EQ(r.frames.size(), row.frames) << row.id << " S=" << row.steps;
  }
  // "Download From Left" at T = 75: lines ceilToInt(800 / 75 / 4) = 3 wide, only the first pass
  // on screen in frame 1.
  const auto r = rig.run(63, 800, coordPicture(0, 800, 300), coordPicture(1, 800, 300), false);
  EXPECT_EQ(flushesOf(r, 1), std::vector<Rect>{Rect(0, 0, 3, 300)});
}

TEST(LineDropGeometry, FrontAndStretchedColumn) {
  TransitionRig rig;
  const int W = 800, H = 5;
  rig.engine.transSkipFinalCopy = true;
  const auto r = rig.run(65, 8, coordPicture(0, W, H), coordPicture(1, W, H));
  ASSERT_EQ(r.frames.size(), 7u);  // the eighth step is never shown
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    const int front = 100 * k;
    EXPECT_EQ(flushesOf(r, k), (std::vector<Rect>{Rect(front - 100, 0, front, H), Rect(front, 0, W, H)}));
    const Bitmap32& pic = r.frames[k - 1].picture;
    EXPECT_EQ(pic.pixel(front - 1, 2), coordPixel(1, front - 1, 2));
    EXPECT_EQ(pic.pixel(front, 2), coordPixel(1, front, 2));
    EXPECT_EQ(pic.pixel(W - 1, 2), coordPixel(1, front, 2));
  }
  rig.engine.transSkipFinalCopy = false;
  const auto single = rig.run(65, 1, coordPicture(0, W, H), coordPicture(1, W, H), false);
  EXPECT_TRUE(single.frames.empty());
  EXPECT_EQ(single.screen, coordPicture(1, W, H));
}

TEST(LineDropGeometry, FromUpStretchesARowUpwards) {
  TransitionRig rig;
  rig.engine.transSkipFinalCopy = true;
  const auto r = rig.run(68, 4, coordPicture(0, 6, 40), coordPicture(1, 6, 40));
  ASSERT_EQ(r.frames.size(), 3u);
  // After frame 1 the bottom 10 rows are uncovered and row 30 fills the rows above.
  EXPECT_EQ(flushesOf(r, 1), (std::vector<Rect>{Rect(0, 30, 6, 40), Rect(0, 0, 6, 30)}));
  EXPECT_EQ(r.frames[0].picture.pixel(2, 0), coordPixel(1, 2, 30));
  EXPECT_EQ(r.frames[0].picture.pixel(2, 29), coordPixel(1, 2, 30));
  EXPECT_EQ(r.frames[0].picture.pixel(2, 31), coordPixel(1, 2, 31));
}

TEST(BoxGeometry, BoxOutAndBoxInAtEightSteps) {
  TransitionRig rig;
  const Bitmap32 oldPic = coordPicture(0, 800, 600), newPic = coordPicture(1, 800, 600);
  const Rect boxes[] = {{300, 225, 500, 375}, {200, 150, 600, 450}, {100, 75, 700, 525}, {0, 0, 800, 600}};

  const auto out = rig.run(69, 8, oldPic, newPic, false);
  ASSERT_EQ(out.frames.size(), 4u);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(flushesOf(out, n), std::vector<Rect>{boxes[n - 1]}) << n;

  rig.engine.transSkipFinalCopy = true;
  const auto in = rig.run(70, 8, oldPic, newPic, true);
  ASSERT_EQ(in.frames.size(), 4u);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const Rect box = boxes[4 - n];  // f = 400, 300, 200, 100
    EXPECT_EQ(flushesOf(in, n), std::vector<Rect>{Rect(0, 0, 800, 600)});
    const Bitmap32& pic = in.frames[n - 1].picture;
    for (int y : {0, box.top - 1, box.top, 300, box.bottom - 1, box.bottom, 599})
      for (int x : {0, box.left - 1, box.left, 400, box.right - 1, box.right, 799}) {
        if (x < 0 || y < 0 || x >= 800 || y >= 600) continue;
        EXPECT_EQ(pic.pixel(x, y), coordPixel(box.contains(x, y) ? 0 : 1, x, y)) << x << "," << y;
      }
  }
}

TEST(Animators, SlideOffsetsAtTheEdgesOfTheRegion) {
  Bitmap32 bmp(100, 50);
  struct NullSurface : Surface {
    Bitmap32 b;
    Bitmap32& bitmap() override { return b; }
    void flush(const Rect&) override {}
  } surface;
  SlideAnimator gone;  // offset of the full region size: nothing left to show
  gone.init(-100, 0, 1, -40, 0, 10, 0, 50, 50, surface, bmp);
  gone.step();
  EXPECT_EQ(gone.srcRect, Rect{});
  SlideAnimator still;  // offset (0, 0): the region itself, unshifted, every step until the last
  still.init(0, 0, 2, 0, 0, 10, 5, 50, 45, surface, bmp);
  EXPECT_TRUE(still.step());
  EXPECT_EQ(still.dstRect, Rect(10, 5, 50, 45));
  EXPECT_EQ(still.srcRect, Rect(10, 5, 50, 45));
  EXPECT_FALSE(still.step());
  EXPECT_FALSE(still.step());
  EXPECT_EQ(still.dstRect, Rect(10, 5, 50, 45));  // kept after the steps ran out

  FoldAnimator wide;  // wider than the image with both ends outside: off screen although it covers it
  wide.init(-10, 0, 120, 50, 2, 0, 0, surface, bmp);
  EXPECT_TRUE(wide.step());
  EXPECT_EQ(wide.srcRect, Rect{});
  FoldAnimator band;  // the rectangle is taken before the move
  band.init(90, 0, 20, 50, 2, -30, 0, surface, bmp);
  band.step();
  EXPECT_EQ(band.dstRect, Rect(90, 0, 100, 50));
  band.step();
  EXPECT_EQ(band.dstRect, Rect(60, 0, 80, 50));
}

}  // namespace
}  // namespace show
