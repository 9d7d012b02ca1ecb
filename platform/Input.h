// One input message as a desktop program reports it to the show: the kind of event, the
// key or the pointer position, in the same terms on every system.
#pragma once

namespace show {

// Input as the desktop shells report it, whatever the system's own messages look like.
enum class InputKind {
  MouseMove,  // x, y: the pointer in the main window's client (= screen) coordinates
  KeyDown,
  KeyUp,
  SysKeyDown,  // a key pressed with Alt, or F10
  SysKeyUp,
  Activate,     // the main window gains or loses the focus
  ActivateApp,  // another application becomes active, or this one again
  NcActivate,   // the window frame changes between active and inactive
  LeftButtonDown,
  RightButtonDown,
  MiddleButtonDown,
  Other,  // anything else that passes the queue (paint, timer, button up ...)
};

// Key codes follow the common virtual-key numbering: letters and digits are their upper-case
// characters, and these three matter to the exit rules.
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeyF1 = 0x70;
inline constexpr int kKeyF2 = 0x71;

struct InputMessage {
  InputKind kind = InputKind::Other;
  int key = 0;  // key messages
  int x = 0;    // MouseMove
  int y = 0;
};

}  // namespace show
