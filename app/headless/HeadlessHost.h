// The host services of a show run without a screen (showtool render, tests): a pointer
// whose position a script sets, an opener that opens nothing and says what it was given,
// and the input script that feeds the exit rules at simulated times.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "platform/Cursor.h"
#include "platform/Input.h"
#include "platform/UrlOpener.h"

namespace show {

using TraceFn = std::function<void(const std::string&)>;

class HeadlessCursor final : public Cursor {
 public:
  void showCursor(bool show) override { count += show ? 1 : -1; }
  ScreenPoint position() override { return pos; }
  ScreenPoint pos;
  int count = 0;
};

// Traces "shell-open ADDRESS" and "shell-refused ADDRESS".
class HeadlessOpener final : public UrlOpener {
 public:
  void openAddress(const std::string& address, WindowHandle, ShowMode) override {
    trace("shell-open " + address);
  }
  void addressRefused(const std::string& address) override { trace("shell-refused " + address); }
  TraceFn traceSink;

 private:
  void trace(const std::string& s) {
    if (traceSink) traceSink(s);
  }
};

// One line of an input script: "AT_MS key down|up NAME", "AT_MS mouse move X Y",
// "AT_MS mouse down left|right|middle", "AT_MS activate". Blank lines and lines starting
// with # are skipped.
struct ScriptEvent {
  std::int64_t atMs = 0;
  InputMessage message;
  std::string text;  // the line without its time, for the trace
};

// Key names: A-Z, 0-9, ESCAPE (or ESC), F1-F12, SPACE, RETURN (or ENTER), TAB, BACKSPACE,
// LEFT, RIGHT, UP, DOWN, SHIFT, CONTROL (or CTRL), ALT (reported as a system key, as the
// desktop does), in any letter case. Times must not decrease.
[[nodiscard]] Result<std::vector<ScriptEvent>> parseInputScript(const std::string& text);

}  // namespace show
