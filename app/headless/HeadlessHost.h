// The host services of a show run without a screen (showtool render, tests): a pointer
// whose position a script sets, a shell that opens nothing and says what it was given, a
// password check with a fixed answer, the input script that feeds the exit rules at
// simulated times, and HeadlessExit, which runs the exit rules, the wallpaper command and
// the close steps on a HeadlessPlayer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "platform/Cursor.h"
#include "platform/UrlOpener.h"
#include "platform/TextRenderer.h"
#include "platform/headless/HeadlessDesktop.h"
#include "app/headless/HeadlessPlayer.h"
#include "player/Exit.h"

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

struct HeadlessExitOptions {
  ScreenPoint cursor;                     // where the pointer is when the show appears
  std::optional<bool> passwordAccepts;    // unset: no password is set
  std::filesystem::path wallpaperFolder;  // where the wallpaper command writes its file
  std::filesystem::path tempFolder;       // the player's temporary folder
  TextRenderer* text = nullptr;           // for the wallpaper note; none: no note
};

// The exit rules, wallpaper command and close steps of one headless show. Attach after
// Load and before Start; then Feed script events between runs of the player.
class HeadlessExit final : public ExitWindow, public CloseSteps {
 public:
  HeadlessExit(HeadlessPlayer& player, HeadlessExitOptions options, TraceFn trace);

  void feed(const ScriptEvent& event);
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] ExitRules& rules() { return rules_; }
  [[nodiscard]] HeadlessCursor& pointer() { return cursor_; }

  // ExitWindow
  void stopTimer() override;
  void enableTimer() override;
  void closeMediaAndDeleteFile() override;
  void closeMainWindow() override;
  void setCurrentImageAsWallpaper() override;

  // CloseSteps
  void hideMainWindow() override { rules_.onWindowHidden(); }
  void showCursor() override { cursor_.showCursor(true); }
  void deleteTempFile(const std::string& name) override;
  void releaseHostComponent() override { rules_.verifyPassword = nullptr; }
  void openAddress(const std::string& address) override;
  void saveOptions() override {}
  void releaseShow() override {}

 private:
  void trace(const std::string& s) {
    if (trace_) trace_(s);
  }

  HeadlessPlayer& player_;
  HeadlessExitOptions options_;
  TraceFn trace_;
  HeadlessCursor cursor_;
  HeadlessOpener shell_;
  HeadlessDesktop desktop_;
  ExitRules rules_;
  bool closed_ = false;
};

}  // namespace show
