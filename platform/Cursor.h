// The mouse pointer. Visibility works like a counter, as on Windows: each show adds one,
// each hide takes one away, and the pointer is visible while the count is zero or more.
// The player hides it once for the show and shows it around the password prompt, so the
// calls must balance the way the system counts them.
#pragma once

namespace show {

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

class Cursor {
 public:
  virtual ~Cursor() = default;
  // One step of the display counter: true raises it, false lowers it.
  virtual void showCursor(bool show) = 0;
  // The pointer's position in screen coordinates (those of the primary monitor's origin).
  [[nodiscard]] virtual ScreenPoint position() = 0;
};

}  // namespace show
