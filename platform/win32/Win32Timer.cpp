#include "platform/win32/Win32Timer.h"

#include <map>

namespace show {

namespace {
// Thread timers carry no user pointer: their procedure finds the object by the timer's id.
// Main thread only, like every IntervalTimer.
std::map<UINT_PTR, Win32IntervalTimer*>& Timers() {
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
  Timers().erase(id_);
  id_ = 0;
}

void Win32IntervalTimer::restart() {
  stop();
  if (!enabled_ || interval_ <= 0) return;
  id_ = SetTimer(nullptr, 0, static_cast<UINT>(interval_), &Win32IntervalTimer::TimerProc);
  if (id_) Timers()[id_] = this;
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

void CALLBACK Win32IntervalTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Timers().find(id);
  // A tick already queued when the timer was killed finds no owner and is dropped.
  if (it == Timers().end()) return;
  if (it->second->OnTimer) it->second->OnTimer();
}

}  // namespace show
