#include "platform/win32/Win32Clock.h"

#include <windows.h>

namespace show {

// Milliseconds from the performance counter: GetTickCount moves in steps of the system
// tick (15.6 ms on Windows, about 16 under Wine), which stretched every 9 ms frame to two.
std::uint32_t Win32Clock::tickCount() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? f.QuadPart : 1;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const LONGLONG q = now.QuadPart;
  return static_cast<std::uint32_t>((q / frequency) * 1000 + (q % frequency) * 1000 / frequency);
}

void Win32Clock::sleep(int ms) {
  // Sleep(0) gives the rest of the time slice to another ready thread: the interface's yield.
  Sleep(ms <= 0 ? 0 : static_cast<DWORD>(ms));
}

}  // namespace show
