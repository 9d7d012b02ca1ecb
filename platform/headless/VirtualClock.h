// Simulated time for the headless player: a clock whose ticks move only when someone
// sleeps on it or when the main loop jumps to the next scheduled event, plus timers and
// delayed calls that fire in that time. A 5-second slide thus costs no wall time, and a
// run with the same seed gives the same events at the same simulated milliseconds.
//
// The transition's worker sleeps on the clock to pace its frames (each sleep moves the
// time on by its length); the main thread runs the due events (runDue) and, when it has
// nothing else to do, advances to the next one (advanceTo).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/Clock.h"
#include "platform/Timer.h"

namespace show {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::uint32_t start = 0) : now_(start) {}

  // Any thread.
  [[nodiscard]] std::uint32_t tickCount() override { return now_.load(std::memory_order_acquire); }
  // Moves simulated time on by ms (nothing for ms <= 0) and yields the processor.
  void sleep(int ms) override;

  // --- main thread ---
  // Milliseconds since the clock's start (64-bit, no wrap), for traces.
  [[nodiscard]] std::int64_t elapsed() const { return elapsed_.load(std::memory_order_acquire); }
  // Calls fn at simulated time `due` (elapsed milliseconds). Returns an id for cancel.
  // Calls due at the same time run in the order they were scheduled.
  std::uint64_t schedule(std::int64_t due, std::function<void()> fn);
  void cancel(std::uint64_t id);
  // Runs every call that is due by now, in time order (calls scheduled meanwhile for a time
  // already reached run too). Returns how many ran.
  int runDue();
  // The time of the earliest scheduled call.
  [[nodiscard]] std::optional<std::int64_t> nextDue();
  // Moves the time forward to `t` (never back).
  void advanceTo(std::int64_t t);

 private:
  std::atomic<std::uint32_t> now_;
  std::atomic<std::int64_t> elapsed_{0};
  std::mutex mutex_;
  std::map<std::pair<std::int64_t, std::uint64_t>, std::function<void()>> queue_;  // (due, id)
  std::uint64_t nextId_ = 1;
};

// The slide timer in simulated time: fires every interval while enabled, on whatever
// thread runs the clock's due calls (the main thread). Traces "timer INTERVAL" whenever it
// starts counting and "timer off" when an enabled timer is disabled.
class VirtualTimer final : public IntervalTimer {
 public:
  explicit VirtualTimer(VirtualClock& clock) : clock_(clock) {}
  ~VirtualTimer() override { stop(); }

  void setInterval(int ms) override;
  [[nodiscard]] int interval() const override { return interval_; }
  void setEnabled(bool enabled) override;
  [[nodiscard]] bool enabled() const override { return enabled_; }

  std::function<void(const std::string&)> traceSink;

 private:
  void start();
  void stop();
  void fire();

  VirtualClock& clock_;
  int interval_ = 1000;
  bool enabled_ = false;
  std::uint64_t pending_ = 0;  // id of the scheduled tick, 0 when none
};

}  // namespace show
