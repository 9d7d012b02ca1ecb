// Ellipse (71-76) and polygon and clock (77-95) effects: frame counts, the geometry of the
// frames whose numbers are fixed, and coverage where curves make exact pixels a matter of
// rasterisation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "transitions/EffectsFixture.h"
#include "transitions/ShapeFrames.h"

namespace show::testing {
namespace {

Region tri(Vertex a, Vertex b, Vertex c) {
  const Vertex p[3] = {a, b, c};
  return Region::polygon(p);
}

const Region kImage800 = Region::rect(Rect(0, 0, 800, 600));

TEST(ellipseEffects, EllipseOutInThePreviewShows23FramesFromOldToNew) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(119, 95), n = newPic(119, 95);
  const RunResult r = rig.run(71, 32, o, n);
  ASSERT_EQ(r.frames.size(), 23u);
  EXPECT_EQ(r.frames.front().picture, o);
  EXPECT_EQ(r.frames.back().picture, n);
  // Every frame is one whole-image presentation.
  for (const auto& f : r.frames) EXPECT_EQ(f.flushes, std::vector<Rect>{Rect(0, 0, 119, 95)});
}

TEST(ellipseEffects, EllipseOutGrowsAnEllipseAboutTheCentre) {
  // Frame 3 of 32 on 320 x 240: half-axes 30 x 24 around (160, 120).
  const EllipseFrameShape f = ellipseFrame(1, 3, 320, 240, 32);
  EXPECT_EQ(f.region, Region::ellipse(Rect(130, 96, 190, 144)));
  EXPECT_FALSE(f.last);
  EXPECT_TRUE(ellipseFrame(1, 0, 320, 240, 32).region.isEmpty());
  EXPECT_TRUE(ellipseFrame(1, 22, 320, 240, 32).last);
  EXPECT_FALSE(ellipseFrame(1, 21, 320, 240, 32).last);
}

TEST(ellipseEffects, EllipseInRunsJFromTwoToMinusOne) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(60, 45), n = newPic(60, 45);
  const RunResult r = rig.run(72, 3, o, n);
  ASSERT_EQ(r.frames.size(), 4u);
  // j = 2: the box covers all but at most the image's corners.
  EXPECT_EQ(r.frames[0].picture.pixel(30, 22), o.pixel(30, 22));
  EXPECT_EQ(r.frames[0].picture.pixel(30, 0), o.pixel(30, 0));
  // j = 1: a smaller box, the centre still old, the middle of the top edge new.
  EXPECT_EQ(r.frames[1].picture.pixel(30, 22), o.pixel(30, 22));
  EXPECT_EQ(r.frames[1].picture.pixel(30, 0), n.pixel(30, 0));
  // j = 0: everything; j = -1 changes nothing.
  EXPECT_EQ(r.frames[2].picture, n);
  EXPECT_EQ(r.frames[3].picture, n);
  EXPECT_EQ(ellipseFrame(2, 3, 60, 45, 3).region, ellipseFrame(2, 1, 60, 45, 3).region);
}

TEST(ellipseEffects, EllipseFromLeftAt800x600In8Steps) {
  for (int i = 1; i <= 8; ++i) {
    const EllipseFrameShape f = ellipseFrame(3, i, 800, 600, 8);
    // Phase 1: the front's tip is at x = 100 i, on the middle rows.
    EXPECT_EQ(f.region.bounds(), Rect(0, 0, 100 * i, 600)) << i;
    EXPECT_TRUE(f.region.contains(100 * i - 1, 300)) << i;
    EXPECT_FALSE(f.region.contains(100 * i - 1, 0)) << i;
  }
  // Phase 2 from frame 9: the whole width, the far corners rounded by about 440 x 330.
  const EllipseFrameShape f9 = ellipseFrame(3, 9, 800, 600, 8);
  EXPECT_EQ(f9.region.bounds(), Rect(0, 0, 800, 600));
  EXPECT_TRUE(f9.region.contains(0, 0));
  EXPECT_FALSE(f9.region.contains(799, 0));
  EXPECT_FALSE(f9.region.contains(799 - 50, 20));
  EXPECT_TRUE(f9.region.contains(799 - 230, 0));
  EXPECT_EQ(f9.region, Region::roundRect(Rect(-800, 0, 800, 601), 440, 330).intersected(kImage800));
  EXPECT_NE(ellipseFrame(3, 11, 800, 600, 8).region, kImage800);
  EXPECT_EQ(ellipseFrame(3, 12, 800, 600, 8).region, kImage800);
  for (int i = 0; i <= 12; ++i) EXPECT_FALSE(ellipseFrame(3, i, 800, 600, 8).last) << i;
  EXPECT_TRUE(ellipseFrame(3, 13, 800, 600, 8).last);
}

TEST(ellipseEffects, EllipseFromBottomReachesTheTopAtFrame8) {
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(ellipseFrame(6, i, 800, 600, 8).region.bounds().top, 600 - 75 * i) << i;
  EXPECT_EQ(ellipseFrame(6, 9, 800, 600, 8).region.bounds(), Rect(0, 0, 800, 600));
  // Only the far (upper) corners are rounded.
  EXPECT_FALSE(ellipseFrame(6, 9, 800, 600, 8).region.contains(0, 0));
  EXPECT_TRUE(ellipseFrame(6, 9, 800, 600, 8).region.contains(0, 599));
}

TEST(ellipseEffects, EveryKindEndsOnTheWholeNewImageBeforeTheFinalCopy) {
  TransitionRig rig;
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{37, 23}}) {
    for (int steps : {4, 7, 32}) {
      for (int id = 71; id <= 76; ++id) {
        const Bitmap32 o = oldPic(w, h), n = newPic(w, h);
        const RunResult r = rig.run(id, steps, o, n);
        const std::size_t expected = id <= 72 ? std::size_t(steps / 1.5) + 2 : std::size_t(1.5 * steps) + 2;
        EXPECT_EQ(r.frames.size(), expected) << id << " " << steps;
        ASSERT_FALSE(r.frames.empty());
        EXPECT_EQ(r.frames.back().picture, n) << id << " " << w << "x" << h << " " << steps;
        if (id != 72) {
          EXPECT_EQ(r.frames.front().picture, o) << id;
        }
      }
    }
  }
}

// Work keeps every region painted so far, so each frame shows the new picture over the
// union of the regions up to it, however little of each region the frame repaints.
TEST(ShapeEffects, EveryFrameShowsTheUnionOfTheRegionsSoFar) {
  TransitionRig rig;
  const int w = 61, h = 47;
  const Bitmap32 o = oldPic(w, h), n = newPic(w, h);
  for (int steps : {5, 12}) {
    for (int id = 71; id <= 95; ++id) {
      const RunResult r = rig.run(id, steps, o, n);
      Region painted;
      for (std::size_t i = 0; i < r.frames.size(); ++i) {
        const int k = int(i);
        Region region =
            id <= 76 ? ellipseFrame(id - 70, k, w, h, steps).region
                     : polygonFrame(id - 76, id == 87 ? trianglesFrameValue(k, steps) : k, w, h, steps);
        region.intersect(Rect(0, 0, w, h));
        painted.unite(region);
        ASSERT_TRUE(showsRegion(r.frames[i].picture, o, n, painted))
            << id << " steps " << steps << " frame " << i;
      }
    }
  }
}

TEST(polygonEffects, NineFramesAt8StepsTheFirstUnchanged) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(40, 30), n = newPic(40, 30);
  for (int id = 77; id <= 95; ++id) {
    if (id == 87) continue;
    const RunResult r = rig.run(id, 8, o, n);
    ASSERT_EQ(r.frames.size(), 9u) << id;
    EXPECT_EQ(r.frames.front().picture, o) << id;
  }
}

TEST(polygonEffects, EveryKindButChaosStarCoversTheImage) {
  TransitionRig rig;
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{37, 23}}) {
    for (int steps : {4, 7, 8, 32}) {
      for (int id = 77; id <= 95; ++id) {
        // The clocks change edge at the real quarter boundaries N/4, N/2, 3N/4: with N not a
        // multiple of 4 a hand leaves its edge before reaching the corner, and the final
        // copy fills the sliver.
        if (id == 85 || ((id == 83 || id == 84) && steps % 4 != 0)) continue;
        const Bitmap32 o = oldPic(w, h), n = newPic(w, h);
        const RunResult r = rig.run(id, steps, o, n);
        ASSERT_FALSE(r.frames.empty());
        // On odd sizes the far corner pixel of "Diamond Out" has its centre exactly on the
        // diamond's edge, where the rasterisation rule leaves it out.
        const std::int64_t missing = std::int64_t(w) * h - countEqual(r.frames.back().picture, n);
        EXPECT_LE(missing, id == 93 && w % 2 ? 1 : 0) << id << " " << w << "x" << h << " " << steps;
      }
    }
  }
}

TEST(polygonEffects, DiagonalUnfoldHalfWayIsExactlyTheUpperLeftHalf) {
  const Region half = polygonFrame(1, 4, 800, 600, 8);
  EXPECT_EQ(half, tri({0, 0}, {0, 600}, {800, 0}));
  // With the lower-right triangle it tiles the image, without overlap.
  const Region other = tri({800, 600}, {0, 600}, {800, 0});
  EXPECT_EQ(half.united(other), kImage800);
  EXPECT_TRUE(half.intersected(other).isEmpty());
}

TEST(polygonEffects, TrianglesAt8StepsShowsSixFramesTheLastDrawnWith9) {
  std::vector<int> values;
  for (int i = 0; i <= 8; ++i) {
    values.push_back(trianglesFrameValue(i, 8));
    if (values.back() > 8) break;
  }
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 9}));
  TransitionRig rig;
  const Bitmap32 o = oldPic(60, 48), n = newPic(60, 48);
  const RunResult r = rig.run(87, 8, o, n);
  ASSERT_EQ(r.frames.size(), 6u);
  EXPECT_EQ(r.frames[0].picture, o);
  // The grid is closed at i = count = 4.
  EXPECT_EQ(r.frames[4].picture, n);
  // Frame 1 of 800 x 600: 49 triangles with legs 67 (right) and 50 (down) at the anchors,
  // the last ones reaching past the image.
  const Region f1 = polygonFrame(11, 1, 800, 600, 8);
  EXPECT_TRUE(f1.contains(133, 100));
  EXPECT_TRUE(f1.contains(800, 600));
  EXPECT_EQ(f1.bounds(), Rect(0, 0, 866, 650));
  EXPECT_FALSE(f1.contains(60, 10));
}

TEST(polygonEffects, TrianglesGridIsTheUnionOfItsFortyNineTriangles) {
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{37, 23}, std::pair{1920, 1080}})
    for (int i : {1, 2, 3, 4, 9}) {
      Region expected;
      const int hh = int(std::ceil(double(h) * i / 4 / 3)), ww = int(std::ceil(double(w) * i / 4 / 3));
      for (int k = 0; k <= 6; ++k)
        for (int j = 0; j <= 6; ++j) {
          const int x0 = j * w / 6, y0 = k * h / 6;
          expected.unite(tri({x0, y0}, {x0, y0 + hh}, {x0 + ww, y0}));
        }
      EXPECT_EQ(polygonFrame(11, i, w, h, 8), expected) << w << "x" << h << " i=" << i;
    }
}

TEST(polygonEffects, ClockAt8StepsGoesRoundTheEdges) {
  const Vertex c{400, 300};
  const int ends[] = {0, 400, 800};
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(polygonFrame(7, i, 800, 600, 8), tri({0, 0}, c, {ends[i], 0})) << i;
  EXPECT_EQ(polygonFrame(7, 3, 800, 600, 8), tri({800, 0}, c, {800, 300}));
  EXPECT_EQ(polygonFrame(7, 4, 800, 600, 8), tri({800, 0}, c, {800, 600}));
  EXPECT_EQ(polygonFrame(7, 5, 800, 600, 8), tri({800, 600}, c, {400, 600}));
  EXPECT_EQ(polygonFrame(7, 6, 800, 600, 8), tri({800, 600}, c, {0, 600}));
  EXPECT_EQ(polygonFrame(7, 7, 800, 600, 8), tri({0, 600}, c, {0, 300}));
  EXPECT_EQ(polygonFrame(7, 8, 800, 600, 8), tri({0, 600}, c, {0, 0}));
  // Counter-clockwise starts down the left edge.
  EXPECT_EQ(polygonFrame(8, 1, 800, 600, 8), tri({0, 0}, c, {0, 300}));
}

TEST(polygonEffects, QuarterClockToBottomRightAt800x600In7Steps) {
  EXPECT_EQ(polygonFrame(12, 4, 800, 600, 7), tri({0, 0}, {0, 600}, {800, 0}));
  EXPECT_EQ(polygonFrame(12, 5, 800, 600, 7), tri({0, 0}, {0, 600}, {800, 0}));
  EXPECT_EQ(polygonFrame(12, 6, 800, 600, 7), tri({800, 0}, {0, 600}, {800, 400}));
  EXPECT_EQ(polygonFrame(12, 7, 800, 600, 7), tri({800, 0}, {0, 600}, {800, 600}));
  EXPECT_EQ(polygonFrame(12, 1, 800, 600, 7), tri({0, 0}, {0, 600}, {200, 0}));
}

TEST(polygonEffects, TheTwoQuarterClocksToUpLeftDifferOnTheWayAndAgreeAtTheEnd) {
  TransitionRig rig;
  const Bitmap32 o = oldPic(64, 48), n = newPic(64, 48);
  const RunResult a = rig.run(89, 8, o, n), b = rig.run(90, 8, o, n);
  ASSERT_EQ(a.frames.size(), 9u);
  ASSERT_EQ(b.frames.size(), 9u);
  for (int i = 1; i <= 7; ++i) EXPECT_NE(a.frames[i].picture, b.frames[i].picture) << i;
  EXPECT_EQ(a.frames[8].picture, b.frames[8].picture);
  EXPECT_EQ(a.frames[8].picture, n);
}

TEST(polygonEffects, ChaosStarKeepsItsOffsets) {
  // Frame 1 of 8 on 800 x 600: radii 75 across and 100 down, both around (400, 400).
  const int px = 400 + int(std::lround(std::cos(1.0) * 75)), py = 400 + int(std::lround(std::sin(1.0) * 100));
  const int qx = 400 + int(std::lround(std::cos(1.0 + std::numbers::pi / 2) * 75)),
            qy = 400 + int(std::lround(std::sin(1.0 + std::numbers::pi / 2) * 100));
  EXPECT_EQ(polygonFrame(9, 1, 800, 600, 8), tri({400, 300}, {px, py}, {qx, qy}));
}

}  // namespace
}  // namespace show::testing
