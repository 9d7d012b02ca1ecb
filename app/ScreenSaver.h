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

enum class TConfigBoxStyle { cbsMessageDlg, cbsPanel };

inline constexpr char kDefaultConfigurationBoxMessage[] =
    "This screen saver has no options that you can set.";

// Raised only when the component is placed on a form in a designer; the running player
// never raises them.
class EScreenSaverError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};
class TFormNotOwner : public EScreenSaverError {
 public:
  TFormNotOwner()
      : EScreenSaverError(
            "The TScreenSaver Component does not appear to be on a TForm. What are you trying to do?") {}
};
class TDuplicateComponent : public EScreenSaverError {
 public:
  TDuplicateComponent()
      : EScreenSaverError("Why would you want more than 1 TScreenSaver component on a Form?") {}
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
[[nodiscard]] char ModeLetterOf(std::string_view firstArgument);

// A window handle written in decimal; nullopt when the text is not a whole number.
[[nodiscard]] std::optional<WindowHandle> ParseWindowHandle(std::string_view text);

class TScreenSaver {
 public:
  using TNotifyEvent = std::function<void(TScreenSaver& sender)>;
  using TOnPreviewEvent = TNotifyEvent;
  using TOnMainSaverEvent = TNotifyEvent;
  using TOnConfigBoxEvent = TNotifyEvent;
  using TOnPasswordSetEvent = TNotifyEvent;
  using TOnBeforePreviewEvent = TNotifyEvent;
  using TOnBeforeMainSaverEvent = TNotifyEvent;
  using TOnBeforeConfigBoxEvent = TNotifyEvent;
  using TOnBeforePasswordSetEvent = TNotifyEvent;

  // `arguments` are the command-line arguments after the program's name. The component
  // acts on `host.window` for the whole run.
  TScreenSaver(HostServices host, std::vector<std::string> arguments);
  // Unhooks the window procedure, enables the display settings window again after /c,
  // tells the system the saver no longer runs and shows the pointer (in every mode).
  ~TScreenSaver();
  TScreenSaver(const TScreenSaver&) = delete;
  TScreenSaver& operator=(const TScreenSaver&) = delete;

  // Published properties; plain fields, assigning one does nothing by itself.
  bool AutoEnable = true;
  bool AutoMaximize = true;
  bool AutoBorderLess = true;
  bool AutoOnTop = true;
  bool AutoMouseHide = true;
  bool AutoPanelHide = true;
  bool PreviewWindow = true;
  bool MainScreenSaver = true;
  bool ConfigurationBox = true;
  TConfigBoxStyle ConfigurationBoxStyle = TConfigBoxStyle::cbsMessageDlg;
  std::string ConfigurationBoxPanel;  // name of a panel of the owner window; empty = none
  std::string ConfigurationBoxMessage = kDefaultConfigurationBoxMessage;
  bool SystemKeysDisabled = true;
  bool PasswordSetting = true;

  TOnPreviewEvent OnPreviewActive;
  TOnMainSaverEvent OnMainSaverActive;
  TOnConfigBoxEvent OnConfigBoxActive;
  TOnPasswordSetEvent OnPasswordSet;
  TOnBeforePreviewEvent OnBeforePreviewActive;
  TOnBeforeMainSaverEvent OnBeforeMainSaverActive;
  TOnBeforeConfigBoxEvent OnBeforeConfigBoxActive;
  TOnBeforePasswordSetEvent OnBeforePasswordSet;

  // Runs once after the owner window has all its controls: checks the configuration
  // panel, hides it, and selects the mode when AutoEnable is set.
  void Loaded();
  void SelectMode();
  [[nodiscard]] char ModeLetter() const { return ModeLetterOf(arguments_.empty() ? "" : arguments_[0]); }

  void DoMainSaver();
  void DoPreview();
  void DoConfigBox();
  void DoPasswordSet();
  // Asked before the main saver closes; true means it may close.
  bool VerifyPassword();

  void HookWindowProc();
  void UnhookWindowProc();
  // The replacement window procedure: the system's request to start a screensaver is
  // answered with 0, so no saver starts over the running one; everything else passes.
  static std::optional<std::int64_t> SaverWindowProc(const WindowMessage& message);

 private:
  [[nodiscard]] std::string secondArgument() const { return arguments_.size() > 1 ? arguments_[1] : ""; }
  void raise(const TNotifyEvent& event) {
    if (event) event(*this);
  }
  void setDisplayPropertiesEnabled(bool enabled, bool foreground);

  HostServices host_;
  std::vector<std::string> arguments_;
  bool hooked_ = false;
};

}  // namespace show
