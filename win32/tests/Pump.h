// Runs the test thread's message loop for about ms milliseconds, so that windows, timers
// and media notifications of the code under test get their messages.
#pragma once

#include <windows.h>

namespace show {

inline void pump(int ms) {
  const DWORD end = GetTickCount() + DWORD(ms);
  MSG msg;
  do {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount() < end);
}

}  // namespace show
