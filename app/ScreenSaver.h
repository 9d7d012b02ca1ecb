// The screensaver host component. It reads the command line the system starts a
// screensaver with, picks one of four run modes, and does that mode's work on the main
// window: full screen with the system told a saver runs, a still preview embedded in the
// display settings' window, the configuration box, or the system's password dialog. The
// main window hears about the chosen mode through the component's events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cursor.h"
#include "platform/Desktop.h"
#include "platform/Host.h"
#include "platform/Password.h"

namespace show {

enum class ConfigBoxStyle { cbsMessageDlg, cbsPanel };

inline constexpr char kDefaultConfigurationBoxMessage[] =
    "This screen saver has no options that you can set.";

// Raised only when the component is placed on a form in a designer; the running player
// never raises them.
class ScreenSaverError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};
class FormNotOwner : public ScreenSaverError {
 public:
  FormNotOwner()
      : ScreenSaverError(
            "The TScreenSaver Component does not appear to be on a TForm. What are you trying to do?") {}
};
class DuplicateComponent : public ScreenSaverError {
 public:
  DuplicateComponent()
      : ScreenSaverError("Why would you want more than 1 TScreenSaver component on a Form?") {}
};

// The machine behind the component: its owner window and the desktop services it calls.
struct HostServices {
  HostWindow& window;
  Desktop& desktop;
  Cursor& cursor;
  PasswordService& password;
};

// The letter that selects the mode: the first argument upper-cased, its switch character
// removed, at most one letter kept. "/s", "-s" and "/S" give 'S'; "s" and "" give none
// ('\0'); "/c:1234" gives 'C' (the handle after the colon is not read).
[[nodiscard]] char modeLetterOf(std::string_view firstArgument);

// A window handle written in decimal; nullopt when the text is not a whole number.
[[nodiscard]] std::optional<WindowHandle> parseWindowHandle(std::string_view text);

class ScreenSaverHost {
 public:
  using NotifyHandler = std::function<void(ScreenSaverHost& sender)>;
  using PreviewHandler = NotifyHandler;
  using MainSaverHandler = NotifyHandler;
  using ConfigBoxHandler = NotifyHandler;
  using PasswordSetHandler = NotifyHandler;
  using BeforePreviewHandler = NotifyHandler;
  using BeforeMainSaverHandler = NotifyHandler;
  using BeforeConfigBoxHandler = NotifyHandler;
  using BeforePasswordSetHandler = NotifyHandler;

  // `arguments` are the command-line arguments after the program's name. The component
  // acts on `host.window` for the whole run.
  ScreenSaverHost(HostServices host, std::vector<std::string> arguments);
  // Unhooks the window procedure, enables the display settings window again after /c,
  // tells the system the saver no longer runs and shows the pointer (in every mode).
  ~ScreenSaverHost();
  ScreenSaverHost(const ScreenSaverHost&) = delete;
  ScreenSaverHost& operator=(const ScreenSaverHost&) = delete;

  // Published properties; plain fields, assigning one does nothing by itself.
  bool autoEnable = true;
  bool autoMaximize = true;
  bool autoBorderLess = true;
  bool autoOnTop = true;
  bool autoMouseHide = true;
  bool autoPanelHide = true;
  bool previewWindow = true;
  bool mainScreenSaver = true;
  bool configurationBox = true;
  ConfigBoxStyle configurationBoxStyle = ConfigBoxStyle::cbsMessageDlg;
  std::string configurationBoxPanel;  // name of a panel of the owner window; empty = none
  std::string configurationBoxMessage = kDefaultConfigurationBoxMessage;
  bool systemKeysDisabled = true;
  bool passwordSetting = true;

  PreviewHandler onPreviewActive;
  MainSaverHandler onMainSaverActive;
  ConfigBoxHandler onConfigBoxActive;
  PasswordSetHandler onPasswordSet;
  BeforePreviewHandler onBeforePreviewActive;
  BeforeMainSaverHandler onBeforeMainSaverActive;
  BeforeConfigBoxHandler onBeforeConfigBoxActive;
  BeforePasswordSetHandler onBeforePasswordSet;

  // Runs once after the owner window has all its controls: checks the configuration
  // panel, hides it, and selects the mode when AutoEnable is set.
  void loaded();
  void selectMode();
  [[nodiscard]] char modeLetter() const { return modeLetterOf(arguments_.empty() ? "" : arguments_[0]); }

  void doMainSaver();
  void doPreview();
  void doConfigBox();
  void doPasswordSet();
  // Asked before the main saver closes; true means it may close.
  bool verifyPassword();

  void hookWindowProc();
  void unhookWindowProc();
  // The replacement window procedure: the system's request to start a screensaver is
  // answered with 0, so no saver starts over the running one; everything else passes.
  static std::optional<std::int64_t> saverWindowProc(const WindowMessage& message);

 private:
  [[nodiscard]] std::string secondArgument() const { return arguments_.size() > 1 ? arguments_[1] : ""; }
  void raise(const NotifyHandler& event) {
    if (event) event(*this);
  }
  void setDisplayPropertiesEnabled(bool enabled, bool foreground);

  HostServices host_;
  std::vector<std::string> arguments_;
  bool hooked_ = false;
};

}  // namespace show
