// The headless platform's main loop: the thread that creates it is the main thread, and the
// synchronous calls of workers run there whenever that thread pumps (processMessages,
// runUntil). Tests, showtool and the benchmarks drive the transition engine with it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/MainThread.h"

namespace show {

class HeadlessMainLoop final : public MainThread {
 public:
  HeadlessMainLoop();
  ~HeadlessMainLoop() override;

  void runSync(const std::function<void()>& fn) override;
  void post(std::function<void()> fn) override;
  void processMessages(int waitMs = 0) override;

  // Main thread only: pumps until done() holds; done is checked before waiting and after
  // every call that ran.
  void runUntil(const std::function<bool()>& done);

  [[nodiscard]] bool isMainThread() const { return std::this_thread::get_id() == main_; }

 private:
  struct SyncCall;
  struct Item {
    std::function<void()> fn;  // a posted call
    SyncCall* sync = nullptr;  // or a synchronous call whose caller waits
  };

  bool takeAll(std::deque<Item>& out, int waitMs);
  void runItem(Item& item);
  // Runs the batch in order; stops early, giving the rest back, once *done holds or a
  // posted call throws. Returns whether it stopped because of done.
  bool runBatch(std::deque<Item>& batch, const std::function<bool()>* done);
  void giveBack(std::deque<Item>& batch);

  const std::thread::id main_;
  std::mutex mutex_;
  std::condition_variable wake_;  // main thread: a call arrived
  std::condition_variable done_;  // workers: a synchronous call has run
  std::deque<Item> queue_;
  // Lets the main thread and a worker spin briefly before they sleep: the worker's next call
  // usually follows within microseconds, and a futex sleep and wake-up costs more than that.
  std::atomic<int> pending_{0};
};

}  // namespace show
