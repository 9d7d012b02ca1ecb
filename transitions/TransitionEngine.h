// The transition engine: changes what a Surface shows, from whatever it shows now to a new
// image, through one of the 116 effects of the effect table or an instant copy. The effect
// runs on a worker thread (TransitionWorker) that never touches the surface itself: every frame
// is handed to the main thread as rectangle copies through the synchronous main-thread call.
//
// Threads: RunTransition, the worker's constructor, every presentation, the completion
// handler (OnTerminate) and the engine's destructor run on the main thread; Execute and
// the families run on the worker. The flags have one writing side each (see the members).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Surface.h"
#include "transitions/BandPool.h"

namespace show {

class TransitionEngine;

// A frame drawn straight into the screen's mirror by the full-frame effects, on the main
// thread's presentation call and the engine's band pool. prepare runs once per frame on the
// main thread; paint runs for row bands of the frame, several at once on different threads,
// and must write only the rows it is given. Neither may throw.
class FramePainter {
 public:
  virtual void prepare(Bitmap32& screen) { (void)screen; }
  virtual void paint(Bitmap32& screen, int top, int bottom) = 0;

 protected:
  ~FramePainter() = default;
};

// One running transition. Made by RunTransition, started at once; it frees itself on the
// main thread after its completion handler has run.
class TransitionWorker {
 public:
  TransitionWorker(TransitionEngine& engine, int effectId, Surface& canvas, const Bitmap32& bitmap,
                   int frameTime);
  ~TransitionWorker();
  TransitionWorker(const TransitionWorker&) = delete;
  TransitionWorker& operator=(const TransitionWorker&) = delete;

  // Runs on the main thread once the worker has ended (flags cleared, images freed).
  // Attach it right after RunTransition returns; it is called also when the worker has
  // already finished by then.
  std::function<void()> onTerminate;

  int effectId;
  Bitmap32 newImage;       // the picture to change to (a copy of the caller's)
  Bitmap32 oldImage;       // what the surface showed when the transition started
  Bitmap32 work;           // scratch of the same size for families that compose off-screen
  Surface& targetSurface;  // the target; touched on the main thread only
  int frameTime;           // minimum duration of a frame, milliseconds
  int width;               // of NewImage
  int height;
  Rect srcRect;  // of the next presentation
  Rect dstRect;
  std::uint32_t frameStart = 0;  // tick count at the start of the frame in progress

  // Copy SrcRect of the image onto DstRect of the target (stretching when the sizes
  // differ) on the main thread, and wait until it is done.
  void presentNew() { present(newImage); }
  void presentOld() { present(oldImage); }
  void presentWork() { present(work); }
  // Draws the next frame with painter straight into the target, rows 0 to the image's
  // height, in bands on every core, then flushes the shown rectangles (clipped; empty ones
  // are skipped); waits until it is done. No scratch image and no copy in between.
  void presentPainted(FramePainter& painter, std::span<const Rect> shown);

  // Ends the frame and waits until at least FrameTime has passed since FrameStart, or the
  // transition is aborted.
  void waitFrame();

  [[nodiscard]] std::uint32_t tickCount();
  [[nodiscard]] bool aborted() const;
  [[nodiscard]] int stepCount() const;
  // Uniform on 0..n-1, 0 when n <= 0; seeded by RunTransition.
  int random(int n);

  // Frames shown so far (see FrameEnd).
  [[nodiscard]] int frames() const { return frames_; }

 private:
  void execute();
  void present(const Bitmap32& image);
  // A frame ends at each WaitFrame and when the family returns; it counts only when a
  // presentation (an empty one included) happened since the previous frame end.
  void frameEnd();
  void terminated();  // main thread

  TransitionEngine& engine_;
  std::mt19937 rng_;
  bool presented_ = false;  // since the last frame end
  bool reportFrames_;
  int frames_ = 0;
  std::thread thread_;
};

class TransitionEngine {
 public:
  TransitionEngine(MainThread& mainThread, Clock& clock);
  // Aborts a running transition and pumps the main loop until its worker is gone.
  ~TransitionEngine();
  TransitionEngine(const TransitionEngine&) = delete;
  TransitionEngine& operator=(const TransitionEngine&) = delete;

  // Written False by RunTransition, True by the main window to stop the effect (and False
  // again when a refused password check resumes the show); read by every effect each frame.
  std::atomic<bool> transAbort{false};
  // True from RunTransition until the transition has ended (set back by the worker).
  std::atomic<bool> transBusy{false};
  // Set by the screensaver's finish only: suppresses the final full copy of this and every
  // later transition until cleared.
  std::atomic<bool> transSkipFinalCopy{false};
  // The running worker; main thread only. Cleared when the worker's end is handled on the
  // main thread, right before its OnTerminate, so a caller that reads it right after
  // RunTransition always finds the worker it has just started.
  TransitionWorker* currentTransition = nullptr;
  // Steps of the transition (at least 1), set by RunTransition before the worker starts.
  std::atomic<int> stepCount{64};

  // Main thread. Snapshots the surface, starts the worker for effectId (0: copies newImage
  // at once and starts nothing) and returns; with wait, pumps messages while TransBusy.
  void runTransition(Surface& canvas, const Bitmap32& newImage, int effectId, int frameTime, int stepCount,
                     bool wait = false);

  // Main thread: pumps the main loop until no worker is left (its OnTerminate has run).
  void waitIdle();
  [[nodiscard]] bool hasWorker() const { return !workers_.empty(); }

  // Of the last transition that ended: the effect that ran (after the random choice for an
  // out-of-range number) and the number of frames it showed. For tests and benchmarks.
  [[nodiscard]] int lastEffectId() const { return lastEffectId_.load(); }
  [[nodiscard]] int lastFrameCount() const { return lastFrameCount_.load(); }

  // Threads that draw a full-frame effect's frame (the main thread included); every core
  // unless set. Main thread, while no transition runs; for tests and benchmarks.
  void setFrameThreads(int threads);
  [[nodiscard]] int frameThreads() const { return frameThreads_; }

  [[nodiscard]] MainThread& mainThread() { return main_; }
  [[nodiscard]] Clock& clock() { return clock_; }

  // The threads that draw a frame in row bands: the full-frame effects' frames and a moving
  // picture's. Main thread; started at its first use, kept until the engine goes.
  BandPool& bandPool();

 private:
  friend class TransitionWorker;
  static void PlainCopy(Surface& canvas, const Bitmap32& image);

  MainThread& main_;
  Clock& clock_;
  std::mt19937 rng_;
  std::vector<TransitionWorker*> workers_;  // main thread only; normally zero or one
  // The three images of the last worker, kept for the next one (main thread only).
  Bitmap32 spare_[3];
  std::atomic<int> lastEffectId_{0};
  std::atomic<int> lastFrameCount_{0};
  int frameThreads_ = BandPool::defaultThreads();
  std::unique_ptr<BandPool> bandPool_;
};

// Copies srcRect of src onto dstRect of dst like copyRect, with fast paths for the one-pixel
// line stretched over an area (the line drops). Exposed for the benchmarks.
void presentRect(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect);

}  // namespace show
