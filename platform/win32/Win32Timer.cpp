#include "platform/win32/Win32Timer.h"

#include <timeapi.h>

#include <map>

namespace show {

namespace {
// Thread timers carry no user pointer: their procedure finds the object by the timer's id.
// Main thread only, like every IntervalTimer.
std::map<UINT_PTR, Win32IntervalTimer*>& timers() {
  static std::map<UINT_PTR, Win32IntervalTimer*> timers;
  return timers;
}
}  // namespace

Win32IntervalTimer::~Win32IntervalTimer() {
  stop();
  holdFinePeriod(false);
}

void Win32IntervalTimer::stop() {
  if (!id_) return;
  KillTimer(nullptr, id_);
  timers().erase(id_);
  id_ = 0;
}

void Win32IntervalTimer::holdFinePeriod(bool hold) {
  if (hold == fine_) return;
  if (hold)
    fine_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  else {
    timeEndPeriod(1);
    fine_ = false;
  }
}

void Win32IntervalTimer::restart() {
  stop();
  // The system's timer steps by about 15.6 ms, which would put a 60-a-second frame on every
  // second step or third. Only while a timer that short runs is the step made 1 ms; the
  // slide and clip timers leave the system's pace alone.
  holdFinePeriod(enabled_ && interval_ > 0 && interval_ < kFineBelowMs);
  if (!enabled_ || interval_ <= 0) return;
  id_ = SetTimer(nullptr, 0, static_cast<UINT>(interval_), &Win32IntervalTimer::timerProc);
  if (id_) timers()[id_] = this;
}

void Win32IntervalTimer::setInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  restart();
}

void Win32IntervalTimer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  restart();
}

void Win32IntervalTimer::restartIn(int ms) {
  // In one step, so a frame timer re-armed every frame keeps its fine period throughout.
  interval_ = ms;
  enabled_ = true;
  restart();
}

void CALLBACK Win32IntervalTimer::timerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = timers().find(id);
  // A tick already queued when the timer was killed finds no owner and is dropped.
  if (it == timers().end()) return;
  if (it->second->onTimer) it->second->onTimer();
}

}  // namespace show
