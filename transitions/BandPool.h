// A small fixed set of threads that draw one frame together in row bands. Started once (by
// the transition engine, at its first full-frame effect) and kept until the engine goes:
// a frame costs no thread start and no allocation. The calling thread draws bands too and
// the call returns only when every band is done, so a band may write into the screen's
// mirror as if the caller wrote it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace show {

class BandPool {
 public:
  // Draws rows [top, bottom) of one band. Called on several threads at once, each time
  // with a different band.
  using Paint = void (*)(void* context, int top, int bottom);

  // threads: how many threads draw a frame, the caller included (at least 1).
  explicit BandPool(int threads);
  ~BandPool();
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  [[nodiscard]] int threads() const { return int(workers_.size()) + 1; }

  // Splits rows [top, bottom) into bands and paints them all, on the caller and the pool;
  // returns when all are painted. One call at a time.
  void run(int top, int bottom, Paint paint, void* context);

  template <class F>
  void run(int top, int bottom, F& paint) {
    run(
        top, bottom, [](void* c, int t, int b) { (*static_cast<F*>(c))(t, b); }, &paint);
  }

  // The thread count for this machine: every core, at most 8 (bands of a 4K frame beyond
  // that only fight over memory bandwidth).
  [[nodiscard]] static int defaultThreads();

 private:
  void workerLoop();
  // Takes bands of the current frame until none is left.
  void paintBands();

  std::mutex mutex_;
  std::condition_variable wake_;  // workers: a new frame (or the end)
  std::condition_variable done_;  // caller: every band painted
  std::uint64_t generation_ = 0;
  bool stopping_ = false;

  // The current frame, all under mutex_.
  Paint paint_ = nullptr;
  void* context_ = nullptr;
  int top_ = 0, bottom_ = 0, bandRows_ = 1, bands_ = 0;
  int nextBand_ = 0;   // the next band nobody has taken
  int bandsDone_ = 0;  // bands painted

  std::vector<std::thread> workers_;
};

}  // namespace show
