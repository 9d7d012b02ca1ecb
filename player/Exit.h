// The exit rules of the running show: every input message passes onInput, which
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
  bool ends = false;        // finishScreenSaver(true)
  bool showCursor = false;  // the pointer moved with mouse exit off: show it (once more)
  bool homePage = false;    // F1: the builder's home page replaces the exit address
  bool wallpaper = false;   // F2: the picture on screen becomes the wallpaper, the show goes on
  friend bool operator==(const ExitDecision&, const ExitDecision&) = default;
};

// The filter's rule for one message. `pointer` is where the mouse is: the message's own
// position with one monitor, the system's cursor position with two (a move on the mirror
// window is reported in that window's coordinates).
[[nodiscard]] ExitDecision decideExit(const InputMessage& message, const PlayerSettings& settings,
                                      ScreenPoint startCursorPos, ScreenPoint pointer);

// The main window as the exit rules need it.
class ExitWindow {
 public:
  virtual ~ExitWindow() = default;
  virtual void stopTimer() = 0;
  virtual void enableTimer() = 0;
  // Closes the media device without a completion notification and deletes the temporary
  // file it had open (video or melody), if any. Failures are swallowed.
  virtual void closeMediaAndDeleteFile() = 0;
  // Closes the main window; its onWindowClosing runs.
  virtual void closeMainWindow() = 0;
  virtual void setCurrentImageAsWallpaper() = 0;
};

struct ExitRules {
  ExitRules(ExitWindow& window, TransitionEngine& engine, Cursor& cursor, const PlayerSettings& settings)
      : window(window), engine(engine), cursor(cursor), settings(settings) {}

  // The main window is shown: remember where the pointer is.
  void onWindowShown() { startCursorPos = cursor.position(); }
  // The main window is hidden: the filter no longer runs.
  void onWindowHidden() { filterInstalled = false; }

  // The application's message filter; never stops a message from being delivered.
  void onInput(const InputMessage& message);
  void finishScreenSaver(bool end);
  void suspend();
  void resume();

  ExitWindow& window;
  TransitionEngine& engine;
  Cursor& cursor;
  const PlayerSettings& settings;

  bool filterInstalled = false;
  bool suspended = false;  // a password check is open: every message is ignored
  bool secondMonitor = false;
  ScreenPoint startCursorPos;
  std::string Exitlink;  // opened when the show ends; F1 replaces it by the home page
  // The host component's password check; empty once the component is released, and then
  // the show ends without a check.
  std::function<bool()> verifyPassword;
  // Optional progress lines ("finish yes", "password refuse") for traces and tests.
  std::function<void(const std::string&)> traceSink;
};

// The main window's share of closing, one operation per step; each swallows its failures.
class CloseSteps {
 public:
  virtual ~CloseSteps() = default;
  virtual void stopTimer() = 0;
  // Hides the main window; its onWindowHidden removes the message filter.
  virtual void hideMainWindow() = 0;
  virtual void showCursor() = 0;
  // Deletes a file of the temporary folder by name; absence is no error.
  virtual void deleteTempFile(const std::string& name) = 0;
  // Releases the screensaver host component (its destructor undoes the mode's changes);
  // from then on the exit rules find no password check.
  virtual void releaseHostComponent() = 0;
  virtual void openAddress(const std::string& address) = 0;
  // Configuration mode: writes the panel's fourteen values.
  virtual void saveOptions() = 0;
  // The show's memory: background, items, picture cache, the mirror window.
  virtual void releaseShow() = 0;
};

struct CloseFacts {
  bool saverActive = false;
  bool previewActive = false;
  std::string Exitlink;
  // The temporary file of the current melody ("SSSND" + its extension); empty when
  // CurrentMelody is not a melody of the list.
  std::string currentMelodyFile;
};

// onWindowClosing: stops the show and any transition, hides the window, shows the pointer,
// removes temporary files, releases the host component, opens the exit address (main
// saver; only a web or mail address, through OpenAddress's check), saves the options
// (configuration), and frees the show.
void onWindowClosing(CloseSteps& steps, TransitionEngine& engine, const CloseFacts& facts);

}  // namespace show
