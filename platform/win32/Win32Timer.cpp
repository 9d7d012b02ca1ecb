#include "platform/win32/Win32Timer.h"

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
}

void Win32IntervalTimer::stop() {
  if (!id_) return;
  KillTimer(nullptr, id_);
  timers().erase(id_);
  id_ = 0;
}

void Win32IntervalTimer::restart() {
  stop();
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

void CALLBACK Win32IntervalTimer::timerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = timers().find(id);
  // A tick already queued when the timer was killed finds no owner and is dropped.
  if (it == timers().end()) return;
  if (it->second->onTimer) it->second->onTimer();
}

}  // namespace show
