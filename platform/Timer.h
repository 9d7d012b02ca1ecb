// A window timer of the main thread (the slide timer): while enabled it calls its handler
// every interval milliseconds, from the message loop. The desktop shells use their
// toolkit's timer; the headless platform fires it in simulated time.
#pragma once

#include <functional>

namespace show {

class IntervalTimer {
 public:
  virtual ~IntervalTimer() = default;

  // The handler runs on the main thread each time the interval has passed while the timer
  // is enabled. Set it before enabling the timer.
  std::function<void()> onTimer;

  // Changing the interval of an enabled timer starts its countdown again; setting the same
  // value changes nothing. An interval of 0 or less never fires.
  virtual void setInterval(int ms) = 0;
  [[nodiscard]] virtual int interval() const = 0;

  // Enabling a disabled timer starts the countdown from now; enabling an enabled one (or
  // disabling a disabled one) changes nothing. Disabling cancels a tick not yet delivered.
  virtual void setEnabled(bool enabled) = 0;
  [[nodiscard]] virtual bool enabled() const = 0;

  // Enables the timer with `ms` and starts its countdown from now, whatever its state was:
  // for a timer set again at each of its own ticks.
  virtual void restartIn(int ms) {
    setEnabled(false);
    setInterval(ms);
    setEnabled(true);
  }
};

}  // namespace show
