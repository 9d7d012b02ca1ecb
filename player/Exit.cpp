#include "player/Exit.h"

#include <cstdlib>

#include "player/Links.h"

namespace show {

ExitDecision DecideExit(const InputMessage& m, const PlayerSettings& s, ScreenPoint start,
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
  if (!d.ends && s.ExitESC && m.kind == InputKind::KeyDown && m.key == kKeyEscape) d.ends = true;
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

void ExitRules::DeactivateScrSaver(const InputMessage& message) {
  if (Suspended) return;
  ScreenPoint pointer{message.x, message.y};
  if (message.kind == InputKind::MouseMove && SecondMonitor) pointer = cursor.position();
  const ExitDecision d = DecideExit(message, settings, StartCursorPos, pointer);
  if (d.showCursor) cursor.showCursor(true);
  if (d.homePage) Exitlink = std::string(kHomePage);
  if (d.wallpaper) window.SetCurrentImageAsWallpaper();
  FinishScreenSaver(d.ends);
}

void ExitRules::FinishScreenSaver(bool end) {
  if (end && !engine.TransBusy) {
    Suspend();
    if (VerifyPassword && !VerifyPassword()) {
      end = false;
      // An end asked for during a transition is withdrawn too.
      engine.TransAbort = false;
      engine.TransSkipFinalCopy = false;
      if (Trace) Trace("password refuse");
    } else if (VerifyPassword && Trace) {
      Trace("password accept");
    }
    Resume();
  }
  if (Trace) Trace(end ? "finish yes" : "finish no");
  if (!end) return;
  window.CloseMediaAndDeleteFile();
  if (engine.TransBusy) {
    // The worker stops at its next check; RestartTimer then sees TransAbort and comes back
    // here, and the password is asked once the screen is still.
    engine.TransSkipFinalCopy = true;
    engine.TransAbort = true;
    return;
  }
  window.CloseMainWindow();
}

void FormClose(CloseSteps& steps, TransitionEngine& engine, const CloseFacts& facts) {
  engine.TransAbort = true;
  steps.StopTimer();
  steps.HideMainWindow();
  steps.ShowCursor();
  steps.DeleteTempFile("SSDATA.DAT");
  steps.ReleaseHostComponent();
  if (!facts.PreviewActive) {
    if (!facts.CurrentMelodyFile.empty()) steps.DeleteTempFile(facts.CurrentMelodyFile);
    if (facts.SaverActive && !facts.Exitlink.empty()) steps.OpenAddress(facts.Exitlink);
    if (!facts.SaverActive) steps.SaveOptions();
  }
  if (facts.SaverActive) steps.ReleaseShow();
}

void ExitRules::Suspend() {
  Suspended = true;
  window.StopTimer();
}

void ExitRules::Resume() {
  window.EnableTimer();
  Suspended = false;
}

}  // namespace show
