#include "platform/win32/Win32Clock.h"

#include <windows.h>

namespace show {

std::uint32_t Win32Clock::tickCount() { return static_cast<std::uint32_t>(GetTickCount()); }

void Win32Clock::sleep(int ms) {
  // Sleep(0) gives the rest of the time slice to another ready thread: the interface's yield.
  Sleep(ms <= 0 ? 0 : static_cast<DWORD>(ms));
}

}  // namespace show
