// The full-frame effects draw straight into the screen in row bands on several threads with
// the best kernels of the machine; every frame must equal the one-thread portable frame,
// pixel for pixel and flush for flush, at a size no vector width or band height divides.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/PixelKernels.h"
#include "transitions/EffectsFixture.h"

namespace show::testing {
namespace {

class BandedFrames : public ::testing::Test {
 protected:
  void TearDown() override { useKernelLevel(bestKernelLevel()); }

  RunResult runWith(KernelLevel level, int threads, int effectId, int steps) {
    EXPECT_TRUE(useKernelLevel(level));
    rig_.engine.setFrameThreads(threads);
    return rig_.run(effectId, steps, oldPic_, newPic_);
  }

  // 333 x 197: odd, prime-ish; 197 rows make uneven bands for any thread count.
  const Bitmap32 oldPic_ = oldPic(333, 197), newPic_ = newPic(333, 197);
  TransitionRig rig_;
};

TEST_F(BandedFrames, EveryFullFrameEffectEqualsTheOneThreadPortableFrames) {
  for (int id = 103; id <= 116; ++id) {
    // The fades at 40 steps show 13 frames, the zooms 40 (both squeezed and whole rows).
    const RunResult want = runWith(KernelLevel::Portable, 1, id, 40);
    for (int threads : {2, 3, 5}) {
      const RunResult got = runWith(bestKernelLevel(), threads, id, 40);
      ASSERT_EQ(got.frames.size(), want.frames.size()) << id;
      ASSERT_FALSE(got.frames.empty()) << id;
      for (std::size_t k = 0; k < want.frames.size(); ++k) {
        ASSERT_EQ(got.frames[k].flushes, want.frames[k].flushes) << id << " frame " << k;
        ASSERT_TRUE(got.frames[k].picture == want.frames[k].picture)
            << "EffectId " << id << ", " << threads << " threads, frame " << k;
      }
      EXPECT_EQ(got.screen, newPic_) << id;
    }
  }
}

// The parts of the new picture that the zooms squeeze: the whole, its halves or quarters.
std::vector<Rect> zoomSources(int effectId, int w, int h) {
  switch (effectId) {
    case 112:
      return {Rect(0, 0, w / 2, h), Rect(w / 2, 0, w, h)};
    case 113:
      return {Rect(0, 0, w, h / 2), Rect(0, h / 2, w, h)};
    case 114:
      return {Rect(0, 0, w / 2, h / 2), Rect(w / 2, 0, w, h / 2), Rect(0, h / 2, w / 2, h),
              Rect(w / 2, h / 2, w, h)};
    default:
      return {Rect(0, 0, w, h)};
  }
}

// The zooms squeeze with the canvas copy's own rule: each frame is the previous one with
// every part's shown rectangle copied from its piece of the new picture through copyRect.
TEST_F(BandedFrames, ZoomFramesEqualCanvasCopiesOfTheParts) {
  for (int id = 103; id <= 114; ++id) {
    const RunResult got = runWith(bestKernelLevel(), 3, id, 23);
    ASSERT_FALSE(got.frames.empty()) << id;
    const std::vector<Rect> sources = zoomSources(id, newPic_.width(), newPic_.height());
    Bitmap32 expected;
    expected.assign(oldPic_);
    for (std::size_t k = 0; k < got.frames.size(); ++k) {
      const std::vector<Rect>& parts = got.frames[k].flushes;
      ASSERT_EQ(parts.size(), sources.size()) << id << " frame " << k;
      for (std::size_t i = 0; i < parts.size(); ++i) copyRect(expected, parts[i], newPic_, sources[i]);
      ASSERT_TRUE(got.frames[k].picture == expected) << "EffectId " << id << ", frame " << k;
    }
  }
}

}  // namespace
}  // namespace show::testing
