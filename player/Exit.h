// The exit rules of the running show: every input message passes DeactivateScrSaver, which
// decides by the user's exit options whether it ends the show (F1 and F2 have extra
// duties), and FinishScreenSaver ends it: password check, media closed, a running
// transition stopped without its final picture, then the main window closed.
//
// The rules work on the main window through ExitWindow, so the shells and tests share them.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Cursor.h"
#include "platform/Input.h"
#include "player/PlayerSettings.h"
#include "transitions/TransitionEngine.h"

namespace show {

// How far the pointer may drift from where it was when the show appeared.
inline constexpr int kMouseMoveTolerance = 5;

// What one message asks for.
struct ExitDecision {
  bool ends = false;        // FinishScreenSaver(true)
  bool showCursor = false;  // the pointer moved with mouse exit off: show it (once more)
  bool homePage = false;    // F1: the builder's home page replaces the exit address
  bool wallpaper = false;   // F2: the picture on screen becomes the wallpaper, the show goes on
  friend bool operator==(const ExitDecision&, const ExitDecision&) = default;
};

// The filter's rule for one message. `pointer` is where the mouse is: the message's own
// position with one monitor, the system's cursor position with two (a move on the mirror
// window is reported in that window's coordinates).
[[nodiscard]] ExitDecision DecideExit(const InputMessage& message, const PlayerSettings& settings,
                                      ScreenPoint startCursorPos, ScreenPoint pointer);

// The main window as the exit rules need it.
class ExitWindow {
 public:
  virtual ~ExitWindow() = default;
  virtual void StopTimer() = 0;
  virtual void EnableTimer() = 0;
  // Closes the media device without a completion notification and deletes the temporary
  // file it had open (video or melody), if any. Failures are swallowed.
  virtual void CloseMediaAndDeleteFile() = 0;
  // Closes the main window; its FormClose runs.
  virtual void CloseMainWindow() = 0;
  virtual void SetCurrentImageAsWallpaper() = 0;
};

struct ExitRules {
  ExitRules(ExitWindow& window, TransitionEngine& engine, Cursor& cursor, const PlayerSettings& settings)
      : window(window), engine(engine), cursor(cursor), settings(settings) {}

  // The main window is shown: remember where the pointer is.
  void FormShow() { StartCursorPos = cursor.position(); }
  // The main window is hidden: the filter no longer runs.
  void FormHide() { FilterInstalled = false; }

  // The application's message filter; never stops a message from being delivered.
  void DeactivateScrSaver(const InputMessage& message);
  void FinishScreenSaver(bool end);
  void Suspend();
  void Resume();

  ExitWindow& window;
  TransitionEngine& engine;
  Cursor& cursor;
  const PlayerSettings& settings;

  bool FilterInstalled = false;
  bool Suspended = false;  // a password check is open: every message is ignored
  bool SecondMonitor = false;
  ScreenPoint StartCursorPos;
  std::string Exitlink;  // opened when the show ends; F1 replaces it by the home page
  // The host component's password check; empty once the component is released, and then
  // the show ends without a check.
  std::function<bool()> VerifyPassword;
  // Optional progress lines ("finish yes", "password refuse") for traces and tests.
  std::function<void(const std::string&)> Trace;
};

// The main window's share of closing, one operation per step; each swallows its failures.
class CloseSteps {
 public:
  virtual ~CloseSteps() = default;
  virtual void StopTimer() = 0;
  // Hides the main window; its FormHide removes the message filter.
  virtual void HideMainWindow() = 0;
  virtual void ShowCursor() = 0;
  // Deletes a file of the temporary folder by name; absence is no error.
  virtual void DeleteTempFile(const std::string& name) = 0;
  // Releases the screensaver host component (its destructor undoes the mode's changes);
  // from then on the exit rules find no password check.
  virtual void ReleaseHostComponent() = 0;
  virtual void OpenAddress(const std::string& address) = 0;
  // Configuration mode: writes the panel's fourteen values.
  virtual void SaveOptions() = 0;
  // The show's memory: background, items, picture cache, the mirror window.
  virtual void ReleaseShow() = 0;
};

struct CloseFacts {
  bool SaverActive = false;
  bool PreviewActive = false;
  std::string Exitlink;
  // The temporary file of the current melody ("SSSND" + its extension); empty when
  // CurrentMelody is not a melody of the list.
  std::string CurrentMelodyFile;
};

// FormClose: stops the show and any transition, hides the window, shows the pointer,
// removes temporary files, releases the host component, opens the exit address (main
// saver; only a web or mail address, through OpenAddress's check), saves the options
// (configuration), and frees the show.
void FormClose(CloseSteps& steps, TransitionEngine& engine, const CloseFacts& facts);

}  // namespace show
