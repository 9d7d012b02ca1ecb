#include "player/Exit.h"

#include <cstdlib>

#include "player/Links.h"

namespace show {

ExitDecision decideExit(const InputMessage& m, const PlayerSettings& s, ScreenPoint start,
                        ScreenPoint pointer) {
  ExitDecision d;
  if (m.kind == InputKind::MouseMove) {
    const bool moved = std::abs(pointer.x - start.x) > kMouseMoveTolerance ||
                       std::abs(pointer.y - start.y) > kMouseMoveTolerance;
    if (s.ExitMouseMove)
      d.ends = moved;
    else
      d.showCursor = moved;
  } else {
    switch (m.kind) {
      case InputKind::KeyDown:
      case InputKind::KeyUp:
      case InputKind::SysKeyDown:
      case InputKind::SysKeyUp:
        d.ends = s.ExitKeyboard;
        break;
      case InputKind::Activate:
      case InputKind::ActivateApp:
      case InputKind::NcActivate:
      case InputKind::LeftButtonDown:
      case InputKind::RightButtonDown:
      case InputKind::MiddleButtonDown:
        d.ends = s.ExitMouseButton;
        break;
      default:
        break;
    }
  }
  // Stored options with every rule off (an older panel, a hand-edited file) would leave a
  // show nobody can end: Escape still ends it then.
  const bool escapeEnds = s.ExitESC || (!s.ExitMouseMove && !s.ExitMouseButton && !s.ExitKeyboard);
  if (!d.ends && escapeEnds && m.kind == InputKind::KeyDown && m.key == kKeyEscape) d.ends = true;
  if (d.ends && m.kind == InputKind::KeyDown && m.key == kKeyF1) d.homePage = true;
  if (d.ends && m.kind == InputKind::KeyDown && m.key == kKeyF2) {
    d.wallpaper = true;
    d.ends = false;
  }
  // F2 made the wallpaper and the show goes on; ending it when the key comes back up would
  // make F2 end every show a moment after it acted.
  if (d.ends && (m.kind == InputKind::KeyUp || m.kind == InputKind::SysKeyUp) && m.key == kKeyF2)
    d.ends = false;
  return d;
}

void ExitRules::onInput(const InputMessage& message) {
  if (suspended) return;
  ScreenPoint pointer{message.x, message.y};
  if (message.kind == InputKind::MouseMove && secondMonitor) pointer = cursor.position();
  const ExitDecision d = decideExit(message, settings, startCursorPos, pointer);
  if (d.showCursor) cursor.showCursor(true);
  if (d.homePage) Exitlink = std::string(kHomePage);
  if (d.wallpaper) window.setCurrentImageAsWallpaper();
  finishScreenSaver(d.ends);
}

void ExitRules::finishScreenSaver(bool end) {
  if (end && !engine.transBusy) {
    suspend();
    if (verifyPassword && !verifyPassword()) {
      end = false;
      // An end asked for during a transition is withdrawn too.
      engine.transAbort = false;
      engine.transSkipFinalCopy = false;
      if (traceSink) traceSink("password refuse");
    } else if (verifyPassword && traceSink) {
      traceSink("password accept");
    }
    resume();
  }
  if (traceSink) traceSink(end ? "finish yes" : "finish no");
  if (!end) return;
  window.closeMediaAndDeleteFile();
  if (engine.transBusy) {
    // The worker stops at its next check; RestartTimer then sees TransAbort and comes back
    // here, and the password is asked once the screen is still.
    engine.transSkipFinalCopy = true;
    engine.transAbort = true;
    return;
  }
  window.closeMainWindow();
}

void onWindowClosing(CloseSteps& steps, TransitionEngine& engine, const CloseFacts& facts) {
  engine.transAbort = true;
  steps.stopTimer();
  steps.hideMainWindow();
  steps.showCursor();
  steps.deleteTempFile("SSDATA.DAT");
  steps.releaseHostComponent();
  if (!facts.previewActive) {
    if (!facts.currentMelodyFile.empty()) steps.deleteTempFile(facts.currentMelodyFile);
    if (facts.saverActive && !facts.Exitlink.empty()) steps.openAddress(facts.Exitlink);
    if (!facts.saverActive) steps.saveOptions();
  }
  if (facts.saverActive) steps.releaseShow();
}

void ExitRules::suspend() {
  suspended = true;
  window.stopTimer();
}

void ExitRules::resume() {
  window.enableTimer();
  suspended = false;
}

}  // namespace show
