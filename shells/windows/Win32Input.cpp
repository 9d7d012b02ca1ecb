/*
 * Turns raw Win32 input into the program's own terms and hands addresses to the system shell.
 * translateInput() maps one message to an InputMessage and changes no state, so it can run before
 * the message is dispatched. The cursor and opener methods are thin calls into the system whose
 * failures are not reported.
 */
#include "shells/windows/Win32Input.h"

#include <shellapi.h>
#include <windowsx.h>

#include <string>

#include "platform/win32/Win32Text.h"

namespace show {

ScreenPoint Win32Cursor::position() {
  POINT p{};
  // If the call fails, p keeps its zeros and the position reads as 0, 0.
  GetCursorPos(&p);
  return {int(p.x), int(p.y)};
}

void Win32Opener::openAddress(const std::string& address, WindowHandle owner, ShowMode mode) {
  // Only addresses that passed the core's check (http, https, mailto) arrive here.
  const std::wstring wide = widen(address);
  ShellExecuteW(reinterpret_cast<HWND>(static_cast<INT_PTR>(owner)), L"open", wide.c_str(), nullptr, nullptr,
                mode == ShowMode::Normal ? SW_SHOWNORMAL : SW_SHOWDEFAULT);
}

InputMessage translateInput(const MSG& msg) {
  InputMessage m;
  switch (msg.message) {
    case WM_MOUSEMOVE: {
      m.kind = InputKind::MouseMove;
      // Client coordinates of the full-screen window are screen coordinates; a move on
      // another window (the mirror) is turned into screen coordinates too.
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      // The macros above keep the sign: a point left of the window gives -5, not 65531, and still
      // converts correctly.
      if (msg.hwnd) ClientToScreen(msg.hwnd, &p);
      m.x = int(p.x);
      m.y = int(p.y);
      break;
    }
    case WM_KEYDOWN:
      m.kind = InputKind::KeyDown;
      break;
    case WM_KEYUP:
      m.kind = InputKind::KeyUp;
      break;
    case WM_SYSKEYDOWN:
      m.kind = InputKind::SysKeyDown;
      break;
    case WM_SYSKEYUP:
      m.kind = InputKind::SysKeyUp;
      break;
    case WM_ACTIVATE:
      m.kind = InputKind::Activate;
      break;
    case WM_ACTIVATEAPP:
      m.kind = InputKind::ActivateApp;
      break;
    case WM_NCACTIVATE:
      m.kind = InputKind::NcActivate;
      break;
    case WM_LBUTTONDOWN:
      m.kind = InputKind::LeftButtonDown;
      break;
    case WM_RBUTTONDOWN:
      m.kind = InputKind::RightButtonDown;
      break;
    case WM_MBUTTONDOWN:
      m.kind = InputKind::MiddleButtonDown;
      break;
    default:
      break;
  }
  // Only key messages carry a key code in wParam; for the others m.key stays as it was made.
  if (m.kind == InputKind::KeyDown || m.kind == InputKind::KeyUp || m.kind == InputKind::SysKeyDown ||
      m.kind == InputKind::SysKeyUp)
    m.key = int(msg.wParam);
  return m;
}

}  // namespace show
