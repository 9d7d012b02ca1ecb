// The Qt GUI thread as the core's MainThread. Calls from workers wait in a queue of our own
// and a posted Qt event makes the GUI thread drain it; the queue (not Qt's) keeps the order
// of posted and synchronous calls and lets processMessages wait for one with a time limit,
// which the transition engine needs while it winds a worker down.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

#include "platform/MainThread.h"

namespace show {

class QtMainThread final : public QObject, public MainThread {
 public:
  // Must be made on the GUI thread, after the application object.
  QtMainThread();
  ~QtMainThread() override;

  void runSync(const std::function<void()>& fn) override;
  void post(std::function<void()> fn) override;
  void processMessages(int waitMs = 0) override;

  [[nodiscard]] bool isMainThread() const { return std::this_thread::get_id() == main_; }

 protected:
  void customEvent(QEvent* event) override;

 private:
  struct SyncCall {
    const std::function<void()>* fn;
    bool done = false;
    std::exception_ptr error;
  };
  struct Item {
    std::function<void()> fn;
    SyncCall* sync = nullptr;
  };

  void enqueue(Item item);
  // Runs every call that waits now; false when there was none.
  bool drain();

  const std::thread::id main_;
  std::mutex mutex_;
  std::condition_variable arrived_;  // GUI thread waiting in processMessages
  std::condition_variable done_;     // workers waiting for their synchronous call
  std::deque<Item> queue_;
  bool wakePosted_ = false;  // a drain event is on its way; guarded by mutex_
};

}  // namespace show
