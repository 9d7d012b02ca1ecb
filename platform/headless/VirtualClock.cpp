/*
 * Keeps simulated time in atomics and scheduled calls in a map ordered by due time, then id.
 * sleep() only moves the counters; a call runs when runDue() finds it due. VirtualTimer makes its
 * repeating tick from single calls that each book the next.
 */
#include "platform/headless/VirtualClock.h"

#include <algorithm>
#include <climits>
#include <string>
#include <thread>

namespace show {

void VirtualClock::sleep(int ms) {
  if (ms > 0) {
    elapsed_.fetch_add(ms, std::memory_order_acq_rel);
    now_.fetch_add(std::uint32_t(ms), std::memory_order_acq_rel);
  }
  std::this_thread::yield();
}

std::uint64_t VirtualClock::schedule(std::int64_t due, std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = nextId_++;
  queue_.emplace(std::make_pair(due, id), std::move(fn));
  return id;
}

void VirtualClock::cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  // The id is the second part of the key, so finding it takes a walk; an id that already ran
  // changes nothing.
  for (auto it = queue_.begin(); it != queue_.end(); ++it)
    if (it->first.second == id) {
      queue_.erase(it);
      return;
    }
}

int VirtualClock::runDue() {
  int ran = 0;
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty() || queue_.begin()->first.first > elapsed()) break;
      // Taken out first and run after the lock is released, so the call may itself schedule or
      // cancel without deadlock.
      fn = std::move(queue_.begin()->second);
      queue_.erase(queue_.begin());
    }
    fn();
    ++ran;
  }
  return ran;
}

std::optional<std::int64_t> VirtualClock::nextDue() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

void VirtualClock::advanceTo(std::int64_t t) {
  const std::int64_t now = elapsed();
  // sleep() takes an int, so a jump beyond INT32_MAX ms is cut short there.
  if (t > now) sleep(int(std::min<std::int64_t>(t - now, INT32_MAX)));
}

// ---- VirtualTimer ----------------------------------------------------------------------

void VirtualTimer::start() {
  stop();
  if (interval_ <= 0) return;
  if (traceSink) traceSink("timer " + std::to_string(interval_));
  pending_ = clock_.schedule(clock_.elapsed() + interval_, [this] { fire(); });
}

void VirtualTimer::stop() {
  if (pending_) clock_.cancel(pending_);
  pending_ = 0;
}

void VirtualTimer::fire() {
  pending_ = 0;
  if (!enabled_ || interval_ <= 0) return;
  // The next tick counts from this one, as a window timer's does.
  pending_ = clock_.schedule(clock_.elapsed() + interval_, [this] { fire(); });
  // Comes last, so a handler that disables the timer also cancels the tick just booked.
  if (onTimer) onTimer();
}

void VirtualTimer::setInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (enabled_) start();
}

void VirtualTimer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    start();
  } else {
    stop();
    if (traceSink) traceSink("timer off");
  }
}

}  // namespace show
