// The system's screensaver password on Windows: the "ScreenSaveUsePassword" switch under
// HKEY_CURRENT_USER\Control Panel\Desktop, and the password libraries of the system
// folder, loaded when they are needed: "PASSWORD.CPL" for the check before the saver
// closes, "MPR.DLL" for the change dialog. Current Windows has neither entry (the session
// lock took over), so the check reports Unavailable and the saver closes as if no
// password were set.
#pragma once

#include <string>

#include "platform/Password.h"

namespace show {

class Win32Password final : public PasswordService {
 public:
  // `desktopKey` below HKEY_CURRENT_USER; tests give a scratch key of their own.
  explicit Win32Password(std::string desktopKey = "Control Panel\\Desktop")
      : desktopKey_(std::move(desktopKey)) {}

  [[nodiscard]] PasswordSwitch passwordSwitch() override;
  PasswordCheck verifyPassword(WindowHandle owner) override;
  bool changePassword(WindowHandle owner) override;

 private:
  std::string desktopKey_;
};

// The system folder with a backslash at its end, as the password libraries are loaded
// from it (never from the search path, where a planted library could answer instead).
[[nodiscard]] std::wstring systemFolder();

}  // namespace show
