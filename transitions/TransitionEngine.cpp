#include "transitions/TransitionEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "transitions/EffectTable.h"

namespace show {

void presentRect(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
  const int dw = dstRect.width(), dh = dstRect.height();
  const int sw = srcRect.width(), sh = srcRect.height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;

  // The line drops stretch one column (or one row) of the new image over the rest of the
  // screen every frame; the general nearest-neighbour stretch maps each pixel on its own,
  // which costs several full-frame copies at 1080p. Both fast paths give the same pixels.
  if (sw == 1 && sh == dh && dw > 1) {
    const int sx = srcRect.left;
    if (sx < 0 || sx >= src.width()) return;
    const Rect d = dstRect.intersected(dst.boundsRect());
    for (int y = d.top; y < d.bottom; ++y) {
      const int sy = srcRect.top + (y - dstRect.top);
      if (sy < 0 || sy >= src.height()) continue;
      Pixel* row = dst.scanLine(y);
      std::fill(row + d.left, row + d.right, src.pixel(sx, sy));
    }
    return;
  }
  if (sh == 1 && sw == dw && dh > 1) {
    const int sy = srcRect.top;
    if (sy < 0 || sy >= src.height()) return;
    Rect d = dstRect.intersected(dst.boundsRect());
    d.left = std::max(d.left, dstRect.left - srcRect.left);
    d.right = std::min(d.right, dstRect.left - srcRect.left + src.width());
    if (d.isEmpty()) return;
    const Pixel* line = src.scanLine(sy) + srcRect.left + (d.left - dstRect.left);
    for (int y = d.top; y < d.bottom; ++y)
      std::memcpy(dst.scanLine(y) + d.left, line, std::size_t(d.width()) * sizeof(Pixel));
    return;
  }
  copyRect(dst, dstRect, src, srcRect);
}

// ---- TransitionWorker -------------------------------------------------------------------------

TransitionWorker::TransitionWorker(TransitionEngine& engine, int effectId, Surface& canvas,
                                   const Bitmap32& bitmap, int frameTime)
    : effectId(effectId),
      targetSurface(canvas),
      frameTime(frameTime),
      width(bitmap.width()),
      height(bitmap.height()),
      engine_(engine),
      rng_(engine.rng_()),
      reportFrames_(canvas.wantsFrameEnds()) {
  // The three images come from the engine's spares: fresh 1080p buffers cost tens of
  // milliseconds of page faults each, a reused one nothing.
  std::swap(newImage, engine.spare_[0]);
  std::swap(oldImage, engine.spare_[1]);
  std::swap(work, engine.spare_[2]);
  newImage.assign(bitmap);
  oldImage.setSize(width, height);
  copyRect(oldImage, oldImage.boundsRect(), canvas.bitmap(), oldImage.boundsRect());
  work.setSize(width, height);
  thread_ = std::thread([this] { execute(); });
}

TransitionWorker::~TransitionWorker() {
  if (thread_.joinable()) thread_.join();
}

std::uint32_t TransitionWorker::tickCount() {
  return engine_.clock_.tickCount();
}

bool TransitionWorker::aborted() const {
  return engine_.transAbort.load();
}

int TransitionWorker::stepCount() const {
  return engine_.stepCount.load();
}

int TransitionWorker::random(int n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(rng_);
}

void TransitionWorker::present(const Bitmap32& image) {
  presented_ = true;
  const Rect src = srcRect, dst = dstRect;
  // An empty presentation changes nothing on the screen; it still counts for the frame.
  if (src.isEmpty() || dst.isEmpty()) return;
  engine_.main_.runSync([&] {
    Bitmap32& screen = targetSurface.bitmap();
    presentRect(screen, dst, image, src);
    const Rect shown = dst.intersected(screen.boundsRect());
    if (!shown.isEmpty()) targetSurface.flush(shown);
  });
}

void TransitionWorker::presentPainted(FramePainter& painter, std::span<const Rect> shown) {
  presented_ = true;
  // One pointer for the call, so the main-thread call needs no allocation per frame.
  struct Frame {
    TransitionWorker& worker;
    FramePainter& painter;
    std::span<const Rect> shown;
    void draw() {
      Bitmap32& screen = worker.targetSurface.bitmap();
      painter.prepare(screen);
      auto band = [&](int top, int bottom) { painter.paint(screen, top, bottom); };
      worker.engine_.bandPool().run(0, std::min(worker.height, screen.height()), band);
      for (const Rect& r : shown) {
        const Rect s = r.intersected(screen.boundsRect());
        if (!s.isEmpty()) worker.targetSurface.flush(s);
      }
    }
  } frame{*this, painter, shown};
  engine_.main_.runSync([&frame] { frame.draw(); });
}

void TransitionWorker::frameEnd() {
  if (!presented_) return;
  presented_ = false;
  ++frames_;
  if (reportFrames_) engine_.main_.runSync([this] { targetSurface.frameEnd(); });
}

void TransitionWorker::waitFrame() {
  frameEnd();
  const int nap = frameTime > 0 ? 1 : 0;
  Clock& clock = engine_.clock_;
  for (;;) {
    clock.sleep(nap);
    // Signed 32-bit difference: the tick counter's wrap between FrameStart and now gives a
    // small positive (or, for a clock stepping back, negative) number, never a huge one.
    const std::int32_t elapsed = static_cast<std::int32_t>(clock.tickCount() - frameStart);
    if (std::llabs(std::int64_t(elapsed)) >= frameTime || aborted()) return;
  }
}

void TransitionWorker::execute() {
  try {
    if (effectId < 0 || effectId > kEffectCount) effectId = 1 + random(kEffectCount);
    if (effectId == 0) {
      srcRect = dstRect = newImage.boundsRect();
      presentNew();
      engine_.transBusy = false;
    }
    srcRect = dstRect = Rect{};
    const EffectInfo& effect = kEffectTable[std::size_t(effectId)];
    if (FamilyRoutine routine = routineOf(effect.family)) routine(*this, effect.kind);
    frameEnd();
    if (!engine_.transSkipFinalCopy) {
      srcRect = dstRect = newImage.boundsRect();
      presentNew();
    }
  } catch (...) {
    // A failing effect must not take the program down nor leave the engine busy; the
    // screen keeps whatever was last presented.
  }
  engine_.lastEffectId_ = effectId;
  engine_.lastFrameCount_ = frames_;
  engine_.transBusy = false;
  try {
    engine_.main_.post([this] { terminated(); });
  } catch (...) {
    // Out of memory for the message: nothing left to do on this thread.
  }
}

void TransitionWorker::terminated() {
  thread_.join();
  TransitionEngine& engine = engine_;
  if (engine.currentTransition == this) engine.currentTransition = nullptr;
  std::function<void()> handler = std::move(onTerminate);
  std::swap(newImage, engine.spare_[0]);
  std::swap(oldImage, engine.spare_[1]);
  std::swap(work, engine.spare_[2]);
  std::erase(engine.workers_, this);
  delete this;
  if (handler) handler();
}

// ---- TransitionEngine ---------------------------------------------------------------------

TransitionEngine::TransitionEngine(MainThread& mainThread, Clock& clock)
    : main_(mainThread), clock_(clock), rng_(clock.tickCount()) {
  workers_.reserve(4);
}

TransitionEngine::~TransitionEngine() {
  transAbort = true;
  waitIdle();
}

BandPool& TransitionEngine::bandPool() {
  if (!bandPool_) bandPool_ = std::make_unique<BandPool>(frameThreads_);
  return *bandPool_;
}

void TransitionEngine::setFrameThreads(int threads) {
  frameThreads_ = std::max(threads, 1);
  bandPool_.reset();
}

void TransitionEngine::waitIdle() {
  while (!workers_.empty()) main_.processMessages(1);
}

void TransitionEngine::PlainCopy(Surface& canvas, const Bitmap32& image) {
  try {
    Bitmap32& screen = canvas.bitmap();
    copyRect(screen, image.boundsRect(), image, image.boundsRect());
    const Rect shown = image.boundsRect().intersected(screen.boundsRect());
    if (!shown.isEmpty()) canvas.flush(shown);
  } catch (...) {
  }
}

void TransitionEngine::runTransition(Surface& canvas, const Bitmap32& newImage, int effectId, int frameTime,
                                     int stepCount, bool wait) {
  rng_.seed(clock_.tickCount());
  transAbort = false;
  transBusy = true;
  // Every effect divides by the step count; a caller's 0 must not become a division fault.
  this->stepCount = std::max(stepCount, 1);
  if (effectId == 0) {
    PlainCopy(canvas, newImage);
    transBusy = false;
    return;
  }
  try {
    auto* worker = new TransitionWorker(*this, effectId, canvas, newImage, frameTime);
    workers_.push_back(worker);
    currentTransition = worker;
  } catch (...) {
    // No worker could be made (memory, threads): stay usable, as after a failed effect.
    transBusy = false;
    return;
  }
  if (wait)
    while (transBusy) main_.processMessages(1);
}

}  // namespace show
