/*
 * Calls onTimer from a QTimer that runs only while the timer is enabled and its interval is above
 * zero; changes to either go through one restart.
 */
#include "platform/qt/QtTimer.h"

namespace show {

QtIntervalTimer::QtIntervalTimer() {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (enabled_ && onTimer) onTimer();
  });
}

void QtIntervalTimer::restart() {
  // QTimer::stop also drops a timeout not yet delivered, as disabling must.
  timer_.stop();
  if (enabled_ && interval_ > 0) timer_.start(interval_);
}

void QtIntervalTimer::setInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  restart();
}

void QtIntervalTimer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  restart();
}

// Has no early return, unlike the setters: asking for the same interval again begins a full new
// wait.
void QtIntervalTimer::restartIn(int ms) {
  interval_ = ms;
  enabled_ = true;
  restart();
}

}  // namespace show
