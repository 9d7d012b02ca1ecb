#include "platform/headless/HeadlessMainLoop.h"

#include <chrono>
#include <exception>

namespace show {

namespace {
// How long the two sides poll before blocking. Short enough to cost nothing when the loop
// is idle, long enough to cover one presentation of a transition frame.
constexpr auto kSpin = std::chrono::microseconds(50);

template <class Pred>
bool spinFor(Pred ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  do {
    if (ready()) return true;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < until);
  return ready();
}
}  // namespace

struct HeadlessMainLoop::SyncCall {
  const std::function<void()>* fn;
  std::exception_ptr error;
  std::atomic<bool> finished{false};
};

HeadlessMainLoop::HeadlessMainLoop() : main_(std::this_thread::get_id()) {}

HeadlessMainLoop::~HeadlessMainLoop() {
  // Posted calls that never ran are dropped; a worker still waiting here would be a bug of
  // its owner (the engine waits for its worker before it goes away).
}

void HeadlessMainLoop::runSync(const std::function<void()>& fn) {
  if (isMainThread()) {
    fn();
    return;
  }
  SyncCall call{&fn, nullptr};
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{{}, &call});
    pending_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_one();
  if (!spinFor([&] { return call.finished.load(std::memory_order_acquire); })) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return call.finished.load(std::memory_order_acquire); });
  }
  if (call.error) std::rethrow_exception(call.error);
}

void HeadlessMainLoop::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{std::move(fn), nullptr});
    pending_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_one();
}

bool HeadlessMainLoop::takeAll(std::deque<Item>& out, int waitMs) {
  if (waitMs > 0 && pending_.load(std::memory_order_acquire) == 0)
    spinFor([&] { return pending_.load(std::memory_order_acquire) != 0; });
  std::unique_lock lock(mutex_);
  if (queue_.empty() && waitMs > 0)
    wake_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !queue_.empty(); });
  out.swap(queue_);
  pending_.store(0, std::memory_order_release);
  return !out.empty();
}

void HeadlessMainLoop::runItem(Item& item) {
  if (!item.sync) {
    item.fn();
    return;
  }
  SyncCall& call = *item.sync;
  try {
    (*call.fn)();
  } catch (...) {
    call.error = std::current_exception();
  }
  {
    // Under the lock, so a caller that checked the flag and is about to wait cannot miss
    // the notification.
    std::lock_guard lock(mutex_);
    call.finished.store(true, std::memory_order_release);
  }
  done_.notify_all();
}

bool HeadlessMainLoop::runBatch(std::deque<Item>& batch, const std::function<bool()>* done) {
  while (!batch.empty()) {
    Item item = std::move(batch.front());
    batch.pop_front();
    try {
      runItem(item);
    } catch (...) {
      giveBack(batch);
      throw;
    }
    if (done && (*done)()) {
      giveBack(batch);
      return true;
    }
  }
  return false;
}

void HeadlessMainLoop::giveBack(std::deque<Item>& batch) {
  // In order, ahead of anything queued meanwhile.
  if (batch.empty()) return;
  std::lock_guard lock(mutex_);
  pending_.fetch_add(int(batch.size()), std::memory_order_release);
  for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
  batch.clear();
}

void HeadlessMainLoop::processMessages(int waitMs) {
  std::deque<Item> batch;
  if (takeAll(batch, waitMs)) runBatch(batch, nullptr);
}

void HeadlessMainLoop::runUntil(const std::function<bool()>& done) {
  while (!done()) {
    std::deque<Item> batch;
    takeAll(batch, 10);
    if (runBatch(batch, &done)) return;
  }
}

}  // namespace show
