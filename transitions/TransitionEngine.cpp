#include "transitions/TransitionEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "transitions/EffectTable.h"

namespace show {

void PresentRect(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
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

// ---- TTransThread -------------------------------------------------------------------------

TTransThread::TTransThread(TransitionEngine& engine, int effectId, Surface& canvas, const Bitmap32& bitmap,
                           int frameTime)
    : EffectId(effectId),
      Canvas(canvas),
      FrameTime(frameTime),
      Width(bitmap.width()),
      Height(bitmap.height()),
      engine_(engine),
      rng_(engine.rng_()),
      reportFrames_(canvas.wantsFrameEnds()) {
  // The three images come from the engine's spares: fresh 1080p buffers cost tens of
  // milliseconds of page faults each, a reused one nothing.
  std::swap(NewImage, engine.spare_[0]);
  std::swap(OldImage, engine.spare_[1]);
  std::swap(Work, engine.spare_[2]);
  NewImage.assign(bitmap);
  OldImage.setSize(Width, Height);
  copyRect(OldImage, OldImage.boundsRect(), canvas.bitmap(), OldImage.boundsRect());
  Work.setSize(Width, Height);
  thread_ = std::thread([this] { Execute(); });
}

TTransThread::~TTransThread() {
  if (thread_.joinable()) thread_.join();
}

std::uint32_t TTransThread::TickCount() {
  return engine_.clock_.tickCount();
}

bool TTransThread::Aborted() const {
  return engine_.TransAbort.load();
}

int TTransThread::StepCount() const {
  return engine_.StepCount.load();
}

int TTransThread::Random(int n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(rng_);
}

void TTransThread::present(const Bitmap32& image) {
  presented_ = true;
  const Rect src = SrcRect, dst = DstRect;
  // An empty presentation changes nothing on the screen; it still counts for the frame.
  if (src.isEmpty() || dst.isEmpty()) return;
  engine_.main_.runSync([&] {
    Bitmap32& screen = Canvas.bitmap();
    PresentRect(screen, dst, image, src);
    const Rect shown = dst.intersected(screen.boundsRect());
    if (!shown.isEmpty()) Canvas.flush(shown);
  });
}

void TTransThread::FrameEnd() {
  if (!presented_) return;
  presented_ = false;
  ++frames_;
  if (reportFrames_) engine_.main_.runSync([this] { Canvas.frameEnd(); });
}

void TTransThread::WaitFrame() {
  FrameEnd();
  const int nap = FrameTime > 0 ? 1 : 0;
  Clock& clock = engine_.clock_;
  for (;;) {
    clock.sleep(nap);
    // Signed 32-bit difference: the tick counter's wrap between FrameStart and now gives a
    // small positive (or, for a clock stepping back, negative) number, never a huge one.
    const std::int32_t elapsed = static_cast<std::int32_t>(clock.tickCount() - FrameStart);
    if (std::llabs(std::int64_t(elapsed)) >= FrameTime || Aborted()) return;
  }
}

void TTransThread::Execute() {
  try {
    if (EffectId < 0 || EffectId > kEffectCount) EffectId = 1 + Random(kEffectCount);
    if (EffectId == 0) {
      SrcRect = DstRect = NewImage.boundsRect();
      PresentNew();
      engine_.TransBusy = false;
    }
    SrcRect = DstRect = Rect{};
    const EffectInfo& effect = kEffectTable[std::size_t(EffectId)];
    if (FamilyRoutine routine = RoutineOf(effect.family)) routine(*this, effect.kind);
    FrameEnd();
    if (!engine_.TransSkipFinalCopy) {
      SrcRect = DstRect = NewImage.boundsRect();
      PresentNew();
    }
  } catch (...) {
    // A failing effect must not take the program down nor leave the engine busy; the
    // screen keeps whatever was last presented.
  }
  engine_.lastEffectId_ = EffectId;
  engine_.lastFrameCount_ = frames_;
  engine_.TransBusy = false;
  try {
    engine_.main_.post([this] { Terminated(); });
  } catch (...) {
    // Out of memory for the message: nothing left to do on this thread.
  }
}

void TTransThread::Terminated() {
  thread_.join();
  TransitionEngine& engine = engine_;
  if (engine.CurrentTransition == this) engine.CurrentTransition = nullptr;
  std::function<void()> handler = std::move(OnTerminate);
  std::swap(NewImage, engine.spare_[0]);
  std::swap(OldImage, engine.spare_[1]);
  std::swap(Work, engine.spare_[2]);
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
  TransAbort = true;
  WaitIdle();
}

void TransitionEngine::WaitIdle() {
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

void TransitionEngine::RunTransition(Surface& canvas, const Bitmap32& newImage, int effectId, int frameTime,
                                     int stepCount, bool wait) {
  rng_.seed(clock_.tickCount());
  TransAbort = false;
  TransBusy = true;
  // Every effect divides by the step count; a caller's 0 must not become a division fault.
  StepCount = std::max(stepCount, 1);
  if (effectId == 0) {
    PlainCopy(canvas, newImage);
    TransBusy = false;
    return;
  }
  try {
    auto* worker = new TTransThread(*this, effectId, canvas, newImage, frameTime);
    workers_.push_back(worker);
    CurrentTransition = worker;
  } catch (...) {
    // No worker could be made (memory, threads): stay usable, as after a failed effect.
    TransBusy = false;
    return;
  }
  if (wait)
    while (TransBusy) main_.processMessages(1);
}

}  // namespace show
