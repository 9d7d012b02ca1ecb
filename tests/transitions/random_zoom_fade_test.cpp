// Random shapes and sweeps (96-102), zooms (103-114), crossfade and fade to black (115-116).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "transitions/EffectsFixture.h"
#include "transitions/Zoom.h"

namespace show::testing {
namespace {

// Rows (or columns) of the frame that show the new picture, checked along one line.
std::vector<bool> newRows(const Bitmap32& frame, const Bitmap32& n) {
  // A row counts as new on the strength of its pixel in column 0 alone, so this suits only effects
  // that replace whole rows at once.
  std::vector<bool> rows(std::size_t(frame.height()));
  for (int y = 0; y < frame.height(); ++y) rows[std::size_t(y)] = frame.pixel(0, y) == n.pixel(0, y);
  return rows;
}

TEST(RandomEffects, HorizontalLinesAt8StepsAdd75RowBandsEachOnce) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(8, 600), n = newPic(8, 600);
  const RunResult r = rig.run(96, 8, o, n);
  ASSERT_EQ(r.frames.size(), 8u);
  std::set<int> bands;
  std::vector<bool> before(600, false);
  for (const auto& f : r.frames) {
    const std::vector<bool> now = newRows(f.picture, n);
    std::vector<int> added;
    for (int y = 0; y < 600; ++y) {
      // A row that has turned new must stay new, so no frame may bring the old picture back.
      ASSERT_TRUE(now[std::size_t(y)] || !before[std::size_t(y)]);
      if (now[std::size_t(y)] && !before[std::size_t(y)]) added.push_back(y);
    }
    ASSERT_EQ(added.size(), 75u);
    // The 75 added rows are in ascending order, so a last row 74 below the first leaves no gap
    // between them, and a first row divisible by 75 puts the band on the grid of 600 / 8 rows.
    EXPECT_EQ(added.front() % 75, 0);
    EXPECT_EQ(added.back(), added.front() + 74);
    bands.insert(added.front() / 75);
    before = now;
  }
  // Eight frames that yield eight different band numbers mean no band was picked twice, whatever
  // the random order was.
  EXPECT_EQ(bands.size(), 8u);
  EXPECT_EQ(r.frames.back().picture, n);
}

TEST(RandomEffects, VerticalLinesWithMoreStepsThanColumnsTakeOneColumnAFrame) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(20, 6), n = newPic(20, 6);
  const RunResult r = rig.run(97, 50, o, n);
  ASSERT_EQ(r.frames.size(), 20u);
  // Each frame adds one column of 6 pixels: 6 after the first frame and 120, the whole image,
  // after the twentieth. The last comparison can therefore hold only if the two pictures have no
  // pixel in common.
  for (std::size_t k = 0; k < r.frames.size(); ++k)
    EXPECT_EQ(countEqual(r.frames[k].picture, n), std::int64_t(6 * (k + 1)) + countEqual(o, n)) << k;
}

TEST(RandomEffects, FrameCountsFollowTheGridAndTheCubeBound) {
  struct Case {
    int id, steps, w, h;
    std::size_t frames;
  };
  // The frame count is the number of cells divided by the cells a frame, rounded up: 3721 / 60
  // gives 63 and 49 / 4 gives 13. The cell count is the square of d + 1, as in 61 * 61 and 7 * 7.
  const Case cases[] = {
      {98, 60, 120, 600, 63},  // d = 60: 3721 cells, 60 a frame
      {100, 4, 40, 30, 64},    // 121 ellipses, but only 4^3 frames
      {100, 5, 40, 30, 121},   // 125 frames allowed: every ellipse
      {99, 32, 64, 48, 13},    // d = 6: 49 cells, 4 a frame
      {96, 1, 10, 10, 1},     {97, 1, 10, 10, 1}, {98, 1, 10, 10, 1}, {99, 1, 10, 10, 1},
      {100, 1, 10, 10, 1},    {98, 8, 16, 3, 4},  // fewer than 4 rows: one cell of four grid positions, one a
                                                  // frame
  };
  TransitionRig rig;
  for (const Case& c : cases) {
    const Bitmap32 o = oldPic(c.w, c.h), n = newPic(c.w, c.h);
    const RunResult r = rig.run(c.id, c.steps, o, n, false);
    EXPECT_EQ(r.frames.size(), c.frames) << c.id << " " << c.steps;
    EXPECT_EQ(r.screen, n);
  }
}

TEST(RandomEffects, ShapesCoverTheImageOnceTheListIsUsedUp) {
  TransitionRig rig;
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{37, 23}, std::pair{160, 90}})
    for (int id = 96; id <= 100; ++id) {
      const Bitmap32 o = oldPic(w, h), n = newPic(w, h);
      const RunResult r = rig.run(id, 32, o, n);
      ASSERT_FALSE(r.frames.empty());
      // This checks the last frame's picture and not the screen, because the final copy would hide
      // any gap the shapes left.
      EXPECT_EQ(r.frames.back().picture, n) << id << " " << w << "x" << h;
    }
}

TEST(SweepEffects, InsideOutInThePreviewStartsAtTheCentreTile) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(119, 95), n = newPic(119, 95);
  const RunResult r = rig.run(101, 32, o, n, false);
  ASSERT_GE(r.frames.size(), 3u);
  // The 15 x 12 tile has its lower right corner at (59, 47), the centre of the 119 x 95 image in
  // whole pixels.
  EXPECT_EQ(r.frames[0].flushes, std::vector<Rect>{Rect(44, 35, 59, 47)});
  // 12 pixels a frame to the right, then a turn downwards at maxX = 59.
  EXPECT_EQ(r.frames[1].flushes, std::vector<Rect>{Rect(56, 35, 71, 47)});
  // Another full 12 pixels would put the left edge at 68, so the move is cut to 3 and stops at 59.
  EXPECT_EQ(r.frames[2].flushes, std::vector<Rect>{Rect(59, 35, 74, 47)});
  EXPECT_LE(r.frames.size(), 4u * 32 + 1);
  EXPECT_EQ(r.screen, n);
}

TEST(SweepEffects, OutsideInStartsAtTheTopLeftAndEndsWhenTheBoundsCross) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(119, 95), n = newPic(119, 95);
  const RunResult r = rig.run(102, 32, o, n, false);
  ASSERT_FALSE(r.frames.empty());
  // The first tile has the same 15 x 12 size as in the inside-out sweep, but lies in the corner.
  EXPECT_EQ(r.frames[0].flushes, std::vector<Rect>{Rect(0, 0, 15, 12)});
  EXPECT_LE(r.frames.size(), 4u * 32 + 1);
  EXPECT_EQ(r.screen, n);
}

TEST(zoomEffects, TZoomStepsRoundHalvesToEvenAndStopAtTheBudget) {
  ZoomAnimator z;
  z.init(400, 300, 0, 0, 8, -50, -37.5, 50, 37.5, Rect(0, 0, 800, 600));
  EXPECT_TRUE(z.step());
  // The unrounded edges are 262.5 and 337.5. Both halves go to the even neighbour, 262 and 338, so
  // the box is 76 rows high and not 75.
  EXPECT_EQ(z.dstRect, Rect(350, 262, 450, 338));
  for (int k = 2; k < 8; ++k) EXPECT_TRUE(z.step());
  // The eighth step returns false but still moves the rectangle to its final place: 400 - 8 * 50 =
  // 0 and 300 + 8 * 37.5 = 600. Further calls leave it there, so a caller has to use the rectangle
  // of the step that returned false.
  EXPECT_FALSE(z.step());
  EXPECT_EQ(z.dstRect, Rect(0, 0, 800, 600));
  EXPECT_FALSE(z.step());
  EXPECT_EQ(z.dstRect, Rect(0, 0, 800, 600));
}

TEST(zoomEffects, RectanglesOfTheFramesAt800x600In8Steps) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(800, 600), n = newPic(800, 600);
  const RunResult up = rig.run(104, 8, o, n, false);
  ASSERT_EQ(up.frames.size(), 8u);
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(up.frames[k - 1].flushes, std::vector<Rect>{Rect(0, 0, 100 * k, 75 * k)});
  const RunResult in = rig.run(103, 8, o, n, false);
  ASSERT_EQ(in.frames.size(), 8u);
  EXPECT_EQ(in.frames[0].flushes, std::vector<Rect>{Rect(350, 262, 450, 338)});
  EXPECT_EQ(in.frames[7].flushes, std::vector<Rect>{Rect(0, 0, 800, 600)});
  const RunResult quattro = rig.run(114, 8, o, n, false);
  ASSERT_EQ(quattro.frames.size(), 8u);
  // The vector comparison also fixes the order of the four parts: upper left, upper right, lower
  // left, lower right.
  EXPECT_EQ(quattro.frames[7].flushes, (std::vector<Rect>{Rect(0, 0, 400, 300), Rect(400, 0, 800, 300),
                                                          Rect(0, 300, 400, 600), Rect(400, 300, 800, 600)}));
}

TEST(zoomEffects, DoorCloseHorizontalHalfWaySqueezesEachHalfIntoAQuarter) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(800, 60), n = newPic(800, 60);
  const RunResult r = rig.run(112, 8, o, n);
  ASSERT_EQ(r.frames.size(), 8u);
  // In frame 4 of 8 each 400-pixel half is squeezed into 200 columns against its own outer edge,
  // and the 400 columns between them are not flushed.
  EXPECT_EQ(r.frames[3].flushes, (std::vector<Rect>{Rect(0, 0, 200, 60), Rect(600, 0, 800, 60)}));
  const Bitmap32& f = r.frames[3].picture;
  // At half width, one screen column stands for two picture columns. On the left x shows 2x, so
  // 199 shows 398; on the right x shows 400 + 2(x - 600), so 799 shows 798.
  EXPECT_EQ(f.pixel(100, 30), n.pixel(200, 30));
  EXPECT_EQ(f.pixel(199, 30), n.pixel(398, 30));
  EXPECT_EQ(f.pixel(600, 30), n.pixel(400, 30));
  EXPECT_EQ(f.pixel(799, 30), n.pixel(798, 30));
  for (int x = 200; x < 600; x += 37) EXPECT_EQ(f.pixel(x, 30), o.pixel(x, 30)) << x;
}

TEST(zoomEffects, OneStepIsOneFrameWithTheFinalRectangles) {
  TransitionRig rig;
  // Sizes divisible by 4: the quattro zoom starts at W div 4 and H div 4, so on other sizes
  // its parts end up to half a pixel short and the final copy completes them.
  const Bitmap32 o = oldPic(40, 32), n = newPic(40, 32);
  for (int id = 103; id <= 114; ++id) {
    const RunResult r = rig.run(id, 1, o, n);
    ASSERT_EQ(r.frames.size(), 1u) << id;
    // The frame's own picture must already be complete here, since a check of the screen would
    // pass through the final copy alone.
    EXPECT_EQ(r.frames[0].picture, n) << id;
  }
}

// The blend's arithmetic: d + (s - d) * a / 255, rounded.
Pixel blend(Pixel d, Pixel s, unsigned a) {
  Pixel out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned dc = (d >> shift) & 255, sc = (s >> shift) & 255;
    // Adding 127 before the division rounds to the nearest value instead of down: with d = 0, s =
    // 200 and a = 65, 13127 / 255 gives 51, where 13000 / 255 would give 50. A weight of 0 returns
    // d and 255 returns s.
    out |= Pixel((sc * a + dc * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

TEST(fadeEffects, CrossfadeAt32StepsShowsElevenFramesFrom23To253) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(30, 20), n = newPic(30, 20);
  const RunResult r = rig.run(115, 32, o, n);
  ASSERT_EQ(r.frames.size(), 11u);
  for (int k = 0; k < 11; ++k) {
    // The weight rises by 23 a frame, from 23 to 253; a twelfth step would reach 276, past the
    // limit of 255. Each expected pixel is blended from the untouched old picture, so an effect
    // that blended onto its previous frame would fail.
    const unsigned a = 23u * unsigned(k + 1);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{17, 11}, std::pair{29, 19}})
      EXPECT_EQ(r.frames[std::size_t(k)].picture.pixel(x, y), blend(o.pixel(x, y), n.pixel(x, y), a)) << k;
  }
  // The last blended frame still holds 2 / 255 of the old picture, so only the final copy makes
  // the screen equal to the new one.
  EXPECT_EQ(r.screen, n);
}

TEST(fadeEffects, FadeToBlackDarkensThenRaisesTheNewPicture) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(30, 20), n = newPic(30, 20);
  const RunResult eight = rig.run(116, 8, o, n);
  ASSERT_EQ(eight.frames.size(), 2u);
  // The weights 65 and 126 fit a counter v of 95 and then 190: the old picture fades with 255 - 2v
  // and the new one rises with 2(v - 127). The mask leaves the top byte out of the comparison.
  EXPECT_EQ(eight.frames[0].picture.pixel(5, 5) & 0xFFFFFF, blend(0, o.pixel(5, 5), 65) & 0xFFFFFF);
  EXPECT_EQ(eight.frames[1].picture.pixel(5, 5) & 0xFFFFFF, blend(0, n.pixel(5, 5), 126) & 0xFFFFFF);
  EXPECT_EQ(eight.screen, n);

  const RunResult slow = rig.run(116, 800, o, n);
  ASSERT_EQ(slow.frames.size(), 254u);
  // Here v grows by one a frame and frame index k has v = k + 1, so index 0 gives 255 - 2 = 253
  // and index 125 gives 255 - 252 = 3.
  EXPECT_EQ(slow.frames[0].picture.pixel(5, 5) & 0xFFFFFF, blend(0, o.pixel(5, 5), 253) & 0xFFFFFF);
  EXPECT_EQ(slow.frames[125].picture.pixel(5, 5) & 0xFFFFFF, blend(0, o.pixel(5, 5), 3) & 0xFFFFFF);
  // v = 127: pure black.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(slow.frames[126].picture.pixel(x, y) & 0xFFFFFF, 0u);
  // Past the black frame the other formula applies: v = 128 gives 2 and v = 254 gives 254.
  EXPECT_EQ(slow.frames[127].picture.pixel(5, 5) & 0xFFFFFF, blend(0, n.pixel(5, 5), 2) & 0xFFFFFF);
  EXPECT_EQ(slow.frames[253].picture.pixel(5, 5) & 0xFFFFFF, blend(0, n.pixel(5, 5), 254) & 0xFFFFFF);
}

TEST(fadeEffects, ThreeStepsOrFewerShowNoBlendedFrame) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(10, 10), n = newPic(10, 10);
  for (int id : {115, 116})
    for (int steps : {1, 2, 3}) {
      const RunResult r = rig.run(id, steps, o, n);
      // With no frame presented, the new picture can reach the screen only through the final copy.
      EXPECT_TRUE(r.frames.empty()) << id << " " << steps;
      EXPECT_EQ(r.screen, n);
    }
}

}  // namespace
}  // namespace show::testing
