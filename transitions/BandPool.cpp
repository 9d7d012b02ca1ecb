#include "transitions/BandPool.h"

#include <algorithm>

namespace show {

namespace {

// Rows per band at the least: narrower bands cost more in hand-over than they share out.
constexpr int kMinBandRows = 8;
// Bands per thread: a thread that loses its core for a while (the display server shares
// them) leaves only small bands for the others to finish.
constexpr int kBandsPerThread = 4;

}  // namespace

int BandPool::defaultThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp(int(n), 1, 8);
}

BandPool::BandPool(int threads) {
  const int extra = std::max(threads, 1) - 1;
  workers_.reserve(std::size_t(extra));
  try {
    for (int i = 0; i < extra; ++i) workers_.emplace_back([this] { workerLoop(); });
  } catch (...) {
    // Fewer threads than asked (the system refused one): the caller paints the rest.
  }
}

BandPool::~BandPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void BandPool::paintBands() {
  std::unique_lock lock(mutex_);
  while (nextBand_ < bands_) {
    const int band = nextBand_++;
    const Paint paint = paint_;
    void* const context = context_;
    const int top = top_ + band * bandRows_, bottom = std::min(top + bandRows_, bottom_);
    lock.unlock();
    paint(context, top, bottom);
    lock.lock();
    if (++bandsDone_ == bands_) done_.notify_one();
  }
}

void BandPool::workerLoop() {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    paintBands();
  }
}

void BandPool::run(int top, int bottom, Paint paint, void* context) {
  if (bottom <= top) return;
  const int rows = bottom - top;
  const int wanted = std::min(threads() * kBandsPerThread, std::max(rows / kMinBandRows, 1));
  if (workers_.empty() || wanted <= 1) {
    paint(context, top, bottom);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    paint_ = paint;
    context_ = context;
    top_ = top;
    bottom_ = bottom;
    bandRows_ = (rows + wanted - 1) / wanted;
    bands_ = (rows + bandRows_ - 1) / bandRows_;
    nextBand_ = 0;
    bandsDone_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  paintBands();
  // Every band is taken; wait for the ones still being painted elsewhere. A worker that
  // wakes late finds nothing left and goes back to sleep without touching the frame.
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return bandsDone_ == bands_; });
}

}  // namespace show
