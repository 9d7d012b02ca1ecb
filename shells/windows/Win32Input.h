// Input of the Windows shell: the mouse pointer (ShowCursor's display counter and the
// cursor position) and the translation of queued window messages into the exit rules'
// InputMessage, so the message loop can show every message to onInput before
// it is dispatched. Also the shell that opens checked addresses with ShellExecute.
#pragma once

#include <windows.h>

#include "platform/Cursor.h"
#include "platform/UrlOpener.h"
#include "platform/Input.h"

namespace show {

class Win32Cursor final : public Cursor {
 public:
  void showCursor(bool show) override { ShowCursor(show ? TRUE : FALSE); }
  [[nodiscard]] ScreenPoint position() override;
};

class Win32Opener final : public UrlOpener {
 public:
  void openAddress(const std::string& address, WindowHandle owner, ShowMode mode) override;
  void addressRefused(const std::string&) override {}
};

// The exit rules' view of one queued message.
[[nodiscard]] InputMessage translateInput(const MSG& msg);

}  // namespace show
