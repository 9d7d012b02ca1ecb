// The system's screensaver password: whether the user protects the screensaver with one,
// the check the running saver asks before it closes, and the dialog that changes it. On
// Windows these are the "ScreenSaveUsePassword" value under "Control Panel\Desktop" and the
// system's password libraries; a Linux desktop locks the session itself, so its shell
// reports the switch as off.
#pragma once

#include "platform/Host.h"

namespace show {

enum class PasswordSwitch {
  Off,         // no password: the value is absent, zero, or the key does not exist
  On,          // the value is a non-zero integer
  Unreadable,  // the value exists but is not an integer
};

enum class PasswordCheck {
  Accepted,
  Refused,
  Unavailable,  // the system's check could not be loaded or found
};

class PasswordService {
 public:
  virtual ~PasswordService() = default;
  // Reads the switch; nothing is created or changed.
  [[nodiscard]] virtual PasswordSwitch passwordSwitch() = 0;
  // Runs the system's password prompt, owned by `owner`, and returns when it has closed.
  virtual PasswordCheck verifyPassword(WindowHandle owner) = 0;
  // Opens the system's dialog for changing the screensaver password, owned by `owner`, and
  // returns when it has closed; false when the dialog is not available (nothing shown).
  virtual bool changePassword(WindowHandle owner) = 0;
};

}  // namespace show
