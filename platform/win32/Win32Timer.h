// The slide timer of the Windows shell: a thread timer (SetTimer without a window) whose
// WM_TIMER reaches its procedure through the main loop's DispatchMessage.
#pragma once

#include <windows.h>

#include "platform/Timer.h"

namespace show {

class Win32IntervalTimer final : public IntervalTimer {
 public:
  Win32IntervalTimer() = default;
  ~Win32IntervalTimer() override;
  Win32IntervalTimer(const Win32IntervalTimer&) = delete;
  Win32IntervalTimer& operator=(const Win32IntervalTimer&) = delete;

  void setInterval(int ms) override;
  [[nodiscard]] int interval() const override { return interval_; }
  void setEnabled(bool enabled) override;
  [[nodiscard]] bool enabled() const override { return enabled_; }
  void restartIn(int ms) override;

 private:
  static void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD);
  void restart();
  void stop();
  void holdFinePeriod(bool hold);

  static constexpr int kFineBelowMs = 50;

  int interval_ = 1000;
  bool enabled_ = false;
  bool fine_ = false;  // holds a 1 ms system timer period (timeBeginPeriod)
  UINT_PTR id_ = 0;
};

}  // namespace show
