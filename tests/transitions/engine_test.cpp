// The engine's life cycle: flags, the worker, the completion handler, the final copy, the
// random choice, failures and frame pacing.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "TransitionFixture.h"
#include "transitions/EffectTable.h"

namespace show {
namespace {

using testing::coordPicture;
using testing::TransitionRig;

TEST(TransitionEngine, EffectZeroCopiesAtOnceWithoutWorker) {
  TransitionRig rig;
  HeadlessSurface surface(40, 30);
  const Bitmap32 pic = coordPicture(1, 40, 30);
  rig.engine.transAbort = true;
  rig.engine.runTransition(surface, pic, 0, 9, 32);
  EXPECT_FALSE(rig.engine.transBusy);
  EXPECT_FALSE(rig.engine.transAbort);
  EXPECT_FALSE(rig.engine.hasWorker());
  EXPECT_EQ(rig.engine.currentTransition, nullptr);
  EXPECT_EQ(surface.bitmap(), pic);
  ASSERT_EQ(surface.openFlushes().size(), 1u);
  EXPECT_EQ(surface.openFlushes()[0], Rect(0, 0, 40, 30));
}

TEST(TransitionEngine, CompletionHandlerAttachedAfterReturnIsAlwaysCalled) {
  // Also with TransSkipFinalCopy and an effect that presents nothing, when the worker can
  // end before the caller gets to attach its handler.
  TransitionRig rig;
  rig.engine.transSkipFinalCopy = true;
  for (int id : {5, 23, 70, 100, 116}) {
    HeadlessSurface surface(16, 12);
    rig.engine.runTransition(surface, coordPicture(1, 16, 12), id, 0, 1);
    ASSERT_NE(rig.engine.currentTransition, nullptr) << id;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int called = 0;
    rig.engine.currentTransition->onTerminate = [&] {
      ++called;
      EXPECT_FALSE(rig.engine.transBusy);
      EXPECT_EQ(rig.engine.currentTransition, nullptr);
    };
    rig.engine.waitIdle();
    EXPECT_EQ(called, 1) << id;
  }
}

TEST(TransitionEngine, OutOfRangeEffectRunsARandomNamedEffect) {
  TransitionRig rig;
  const Bitmap32 oldPic = coordPicture(0, 20, 10), newPic = coordPicture(1, 20, 10);
  for (int id : {-1, 117, 100000}) {
    auto r = rig.run(id, 4, oldPic, newPic, false);
    EXPECT_GE(r.effectId, 1);
    EXPECT_LE(r.effectId, kEffectCount);
    EXPECT_EQ(r.screen, newPic);
  }
}

TEST(TransitionEngine, WaitPumpsUntilTheTransitionHasEnded) {
  TransitionRig rig;
  HeadlessSurface surface(32, 8);
  const Bitmap32 pic = coordPicture(1, 32, 8);
  rig.engine.runTransition(surface, pic, 23, 0, 8, true);
  EXPECT_FALSE(rig.engine.transBusy);
  EXPECT_EQ(surface.bitmap(), pic);
  rig.engine.waitIdle();
}

TEST(TransitionEngine, StepCountIsAtLeastOne) {
  TransitionRig rig;
  const Bitmap32 oldPic = coordPicture(0, 20, 10), newPic = coordPicture(1, 20, 10);
  auto r = rig.run(1, 0, oldPic, newPic);
  EXPECT_EQ(rig.engine.stepCount, 1);
  EXPECT_EQ(r.screen, newPic);
}

TEST(TransitionEngine, DestroyingTheEngineStopsARunningTransition) {
  HeadlessMainLoop loop;
  RealClock clock;
  HeadlessSurface surface(64, 48);
  {
    TransitionEngine engine(loop, clock);
    engine.runTransition(surface, coordPicture(1, 64, 48), 5, 50, 1000);
  }
  EXPECT_EQ(surface.bitmap(), coordPicture(1, 64, 48));
}

TEST(TransitionEngine, ExceptionsInsideTheEffectLeaveTheEngineIdle) {
  // A surface whose flush throws: every presentation fails inside the worker.
  struct Failing : Surface {
    Bitmap32 b{10, 10};
    Bitmap32& bitmap() override { return b; }
    void flush(const Rect&) override { throw std::runtime_error("display gone"); }
  } surface;
  TransitionRig rig;
  bool ended = false;
  rig.engine.runTransition(surface, coordPicture(1, 10, 10), 1, 0, 8);
  rig.engine.currentTransition->onTerminate = [&] { ended = true; };
  rig.engine.waitIdle();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(rig.engine.transBusy);
}

// A clock that the test steps: each sleep advances it by one millisecond.
struct SteppedClock : Clock {
  std::atomic<std::uint32_t> now{0};
  std::atomic<int> sleeps{0};
  std::uint32_t tickCount() override { return now.load(); }
  void sleep(int ms) override {
    ++sleeps;
    now += std::uint32_t(ms > 0 ? ms : 1);
  }
};

TEST(TransitionEngine, FramePacingSurvivesTheTickCounterWrap) {
  HeadlessMainLoop loop;
  SteppedClock clock;
  clock.now = 0xFFFFFFF0u;  // wraps 16 ms into the transition
  TransitionEngine engine(loop, clock);
  HeadlessSurface surface(40, 10);
  engine.runTransition(surface, coordPicture(1, 40, 10), 23, 9, 4);  // Unfold From Left: 4 frames
  engine.waitIdle();
  EXPECT_EQ(engine.lastFrameCount(), 4);
  // Three waits of 9 one-millisecond sleeps each; an unsigned or wrapping comparison would
  // either not wait at all or wait for 2^32 ms.
  EXPECT_EQ(clock.sleeps, 27);
}

}  // namespace
}  // namespace show
