#include "platform/qt/QtMainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

namespace show {

namespace {
const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

QtMainThread::QtMainThread() : main_(std::this_thread::get_id()) {}

QtMainThread::~QtMainThread() {
  // A worker still waiting would hang for ever; run what is left while we still can.
  while (drain()) {
  }
}

void QtMainThread::enqueue(Item item) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(item));
    wake = !wakePosted_;
    wakePosted_ = true;
  }
  arrived_.notify_one();
  if (wake) QCoreApplication::postEvent(this, new QEvent(kDrainEvent));
}

void QtMainThread::runSync(const std::function<void()>& fn) {
  if (isMainThread()) {
    fn();
    return;
  }
  SyncCall call{&fn, false, nullptr};
  enqueue(Item{{}, &call});
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return call.done; });
  if (call.error) std::rethrow_exception(call.error);
}

void QtMainThread::post(std::function<void()> fn) {
  enqueue(Item{std::move(fn), nullptr});
}

bool QtMainThread::drain() {
  std::deque<Item> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
    wakePosted_ = false;
  }
  if (batch.empty()) return false;
  for (Item& item : batch) {
    if (item.sync) {
      std::exception_ptr error;
      try {
        (*item.sync->fn)();
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        item.sync->error = error;
        item.sync->done = true;
      }
      done_.notify_all();
    } else {
      // A posted call has nobody to report to; its failure must not stop the calls behind it.
      try {
        item.fn();
      } catch (...) {
      }
    }
  }
  return true;
}

void QtMainThread::processMessages(int waitMs) {
  if (!drain() && waitMs > 0) {
    {
      std::unique_lock lock(mutex_);
      arrived_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !queue_.empty(); });
    }
    drain();
  }
  // Paint requests and input of the windows must not starve while the caller pumps.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtMainThread::customEvent(QEvent* event) {
  if (event->type() == kDrainEvent) drain();
}

}  // namespace show
