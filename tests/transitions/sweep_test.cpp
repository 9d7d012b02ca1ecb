// One loop over the whole effect table on small pictures: every effect ends on the new
// image, shows the number of frames its formula gives, stops within one more frame when
// aborted, and keeps its last frame when the final copy is suppressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "TransitionFixture.h"
#include "graphics/Arith.h"
#include "transitions/EffectTable.h"

namespace show {
namespace {

using testing::coordPicture;
using testing::TransitionRig;

// Frames an effect shows for a W x H picture and S steps; nullopt where no formula is
// written down here (yet).
std::optional<int> expectedFrames(int id, int W, int H, int S) {
  // The id serves as the index itself, with no range check here, so callers must pass an id that
  // belongs to the table.
  const EffectInfo& e = kEffectTable[std::size_t(id)];
  const int k = e.kind, w2 = W / 2, h2 = H / 2;
  switch (e.family) {
    case EffectFamily::Slide:
      if (k == 10) return S + 1;  // the second band of "Door Open" has one step more
      // The division comes first and drops its remainder: S = 7 gives 7 + 9 * 1 = 16 frames, and S
      // = 32 gives 32 + 9 * 8 = 104.
      if (k == 14 || k == 16 || k == 19 || k == 20) return S + 9 * (S / 4);
      return S;
    case EffectFamily::Unfold:
      switch (k) {
        case 1:
        case 3:
        case 5:
          return S;
        case 2:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 12:
        case 13:
        case 15:
        case 17:
        case 18:
          return S + 1;
        case 11:
          return S + 2;
        case 14:
        case 16:
          return S + 9 * (S / 2);
        case 19:
        case 20:
          // Before rounding, S = 4, 7 and 32 give 9.4, 16.45 and 75.2, hence 9, 16 and 75 frames.
          return roundHalfEven(9 * (S * 0.15) + S);
        case 21:
          // Half the width caps the step count: a width of 37 gives w2 = 18, so 32 steps shrink to
          // 18 frames. The outer max keeps one frame even where w2 is 0.
          return std::max(1, std::min(S, w2));
        case 22:
          return std::max(1, std::min(S, h2));
        case 23:
          return 2 * std::max(1, std::min(S, w2));
        case 24:
        case 35:
        case 36:
        case 37:
        case 38:
          return 2 * std::max(1, std::min(S, h2));
        case 25:
        case 28:
        case 30:
        case 33:
          return 2 * S;
        case 26:
        case 27:
        case 31:
        case 32:
          return 2 * S + 1;
        case 29:
        case 34:
          return S + 1;
        case 39:
        case 40:
          return 10 * std::max(4, S / 3) + 1;
        case 41:
        case 42:
          // Four equal phases, each limited by the height as well as by S: for H = 23 and S = 32
          // that is 4 * min(8, 5) = 20 frames.
          return 4 * std::max(1, std::min(S / 4, H / 4));
      }
      return std::nullopt;
    case EffectFamily::LineDrop:
      return S - 1;
    case EffectFamily::BoxOut:
    case EffectFamily::BoxIn: {
      // The frame count is cx / d rounded up, with d at least 1 so that S > W cannot divide by
      // zero. W = 64 and S = 7 give d = 9, cx = 32 and (32 + 8) / 9 = 4 frames.
      const int d = std::max(W / S, 1), cx = W / 2;
      return (cx + d - 1) / d;
    }
    default:
      return std::nullopt;
  }
}

struct Case {
  int w, h, steps;
};
// The odd size and S = 7 expose rounding, and 32 steps exceed half of 37 x 23, which brings the
// min() limits above into play.
const Case kCases[] = {{64, 48, 4}, {64, 48, 7}, {64, 48, 32}, {37, 23, 4}, {37, 23, 7}, {37, 23, 32}};

TEST(EffectSweep, EveryEffectEndsOnTheNewImageWithItsFrameCount) {
  TransitionRig rig;
  for (const Case& c : kCases) {
    const Bitmap32 oldPic = coordPicture(0, c.w, c.h), newPic = coordPicture(1, c.w, c.h);
    for (const EffectInfo& e : namedEffects()) {
      SCOPED_TRACE(::testing::Message()
                   << e.id << " \"" << e.name << "\" " << c.w << "x" << c.h << " S=" << c.steps);
      const auto r = rig.run(e.id, c.steps, oldPic, newPic, false);
      EXPECT_EQ(r.effectId, e.id);
      EXPECT_EQ(r.screen, newPic);
      // ASSERT rather than EXPECT, because the next line reads element 0.
      ASSERT_EQ(r.finalFlushes.size(), 1u);
      EXPECT_EQ(r.finalFlushes[0], newPic.boundsRect());
      EXPECT_EQ(int(r.frames.size()), r.engineFrames);
      if (auto expected = expectedFrames(e.id, c.w, c.h, c.steps)) {
        EXPECT_EQ(r.engineFrames, *expected);
      }
    }
  }
}

TEST(EffectSweep, AbortAfterOneFrameStopsWithinOneMoreFrame) {
  TransitionRig rig;
  for (const Case& c : kCases) {
    const Bitmap32 oldPic = coordPicture(0, c.w, c.h), newPic = coordPicture(1, c.w, c.h);
    for (const EffectInfo& e : namedEffects()) {
      SCOPED_TRACE(::testing::Message()
                   << e.id << " \"" << e.name << "\" " << c.w << "x" << c.h << " S=" << c.steps);
      const auto abortAfterOne = [&](int frame) {
        if (frame == 1) rig.engine.transAbort = true;
      };
      const auto r = rig.run(e.id, c.steps, oldPic, newPic, false, abortAfterOne);
      EXPECT_LE(r.frames.size(), 2u);
      EXPECT_EQ(r.screen, newPic);

      // The rig is shared by all effects, so the flag must be cleared again right after this run
      // or the next effect would miss its final copy.
      rig.engine.transSkipFinalCopy = true;
      const auto kept = rig.run(e.id, c.steps, oldPic, newPic, true, abortAfterOne);
      rig.engine.transSkipFinalCopy = false;
      EXPECT_LE(kept.frames.size(), 2u);
      EXPECT_TRUE(kept.finalFlushes.empty());
      // An aborted effect may have recorded no frame, and back() on an empty vector is undefined.
      if (!kept.frames.empty()) {
        EXPECT_EQ(kept.screen, kept.frames.back().picture);
      }
    }
  }
}

}  // namespace
}  // namespace show
