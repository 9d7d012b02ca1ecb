/*
 * Checks how input ends the show and what happens on the way out. decideExit is tested as a plain
 * function from message, settings and pointer positions to a decision; ExitRules then acts on such
 * decisions through a fake window, and onWindowClosing runs its steps through another fake. The
 * fakes and the password callback append to one log per test, so a comparison covers the order of
 * steps as well as their presence. The transition engine is the real one, which lets a key arrive
 * while a picture is still changing.
 */
#include "player/Exit.h"

#include <gtest/gtest.h>

#include "support/FakeHost.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/RealClock.h"
#include "player/Links.h"

namespace show {
namespace {

using fake::Log;

// Sets the four exit options in the order mouse move, mouse button, keyboard, Escape, and leaves
// the other settings at their defaults.
PlayerSettings exits(bool move, bool button, bool keyboard, bool esc) {
  PlayerSettings s;
  s.ExitMouseMove = move;
  s.ExitMouseButton = button;
  s.ExitKeyboard = keyboard;
  s.ExitESC = esc;
  return s;
}

InputMessage key(InputKind kind, int code) {
  return {kind, code, 0, 0};
}
InputMessage move(int x, int y) {
  return {InputKind::MouseMove, 0, x, y};
}

TEST(decideExit, MouseThreshold) {
  // A move counts once it is more than 5 pixels from the start on either axis, in either
  // direction: 105 and 95 stay within, 106 and 94 do not. The axes are judged separately, so (105,
  // 105) is still no exit although the diagonal distance is about 7.
  const ScreenPoint start{100, 100};
  const PlayerSettings on = exits(true, false, false, false);
  EXPECT_FALSE(decideExit(move(105, 105), on, start, {105, 105}).ends);
  EXPECT_FALSE(decideExit(move(95, 95), on, start, {95, 95}).ends);
  EXPECT_TRUE(decideExit(move(106, 100), on, start, {106, 100}).ends);
  EXPECT_TRUE(decideExit(move(100, 94), on, start, {100, 94}).ends);
  // With the mouse-move rule off, the same 6-pixel move sets the second flag, which shows the
  // cursor, instead of ending the show.
  const PlayerSettings off = exits(false, true, true, true);
  EXPECT_EQ(decideExit(move(106, 100), off, start, {106, 100}), (ExitDecision{false, true, false, false}));
  EXPECT_EQ(decideExit(move(105, 100), off, start, {105, 100}), ExitDecision{});
}

TEST(decideExit, MessagesByOption) {
  struct Case {
    InputKind kind;
    int key;
    PlayerSettings settings;
    ExitDecision expected;
  };
  const PlayerSettings keyboard = exits(false, false, true, false);
  const PlayerSettings button = exits(false, true, false, false);
  const PlayerSettings escOnly = exits(false, false, false, true);
  const PlayerSettings none = exits(false, false, false, false);
  // The flags in order: end the show, show the cursor, go to the home page (F1), set the wallpaper
  // (F2).
  const ExitDecision ends{true, false, false, false};
  // The keyboard rule takes presses and releases alike, while Escape under its own rule counts on
  // the press alone. The fallback for Escape needs all four rules off: with just the mouse-move
  // rule on, Escape does nothing.
  const Case cases[] = {
      {InputKind::KeyDown, 'A', keyboard, ends},
      {InputKind::KeyUp, 'A', keyboard, ends},  // a release ends it too
      {InputKind::SysKeyDown, 'A', keyboard, ends},
      {InputKind::SysKeyUp, 'A', keyboard, ends},
      {InputKind::KeyDown, 'A', button, {}},
      {InputKind::LeftButtonDown, 0, button, ends},
      {InputKind::RightButtonDown, 0, button, ends},
      {InputKind::MiddleButtonDown, 0, button, ends},
      {InputKind::Activate, 0, button, ends},
      {InputKind::ActivateApp, 0, button, ends},
      {InputKind::NcActivate, 0, button, ends},
      {InputKind::ActivateApp, 0, keyboard, {}},
      {InputKind::LeftButtonDown, 0, keyboard, {}},
      {InputKind::Other, 0, exits(true, true, true, true), {}},
      {InputKind::KeyDown, kKeyEscape, escOnly, ends},
      {InputKind::KeyUp, kKeyEscape, escOnly, {}},
      // With every rule off (stored by an older panel or by hand) Escape still ends the
      // show, and nothing else does.
      {InputKind::KeyDown, kKeyEscape, none, ends},
      {InputKind::KeyUp, kKeyEscape, none, {}},
      {InputKind::KeyDown, 'A', none, {}},
      {InputKind::LeftButtonDown, 0, none, {}},
      {InputKind::KeyDown, kKeyEscape, exits(true, false, false, false), {}},
      {InputKind::KeyDown, 'A', escOnly, {}},
      // F1 and F2 act only when the key would end the show anyway.
      {InputKind::KeyDown, kKeyF1, keyboard, {true, false, true, false}},
      {InputKind::KeyDown, kKeyF2, keyboard, {false, false, false, true}},
      {InputKind::KeyDown, kKeyF1, escOnly, {}},
      {InputKind::KeyDown, kKeyF2, escOnly, {}},
      {InputKind::KeyUp, kKeyF1, keyboard, ends},
      // F2's release neither ends the show nor sets the wallpaper again: the press did its
      // work, and the show goes on.
      {InputKind::KeyUp, kKeyF2, keyboard, {}},
      {InputKind::SysKeyUp, kKeyF2, keyboard, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decideExit(key(c.kind, c.key), c.settings, {}, {}), c.expected) << int(c.kind) << " " << c.key;
}

// Records the calls and changes two flags. Closing destroys nothing, so a test can go on looking
// at the window and the rules after the show has ended.
class FakeExitWindow : public ExitWindow {
 public:
  explicit FakeExitWindow(Log& log) : log_(log) {}
  void stopTimer() override {
    timer = false;
    log_.push_back("timer.stop");
  }
  void enableTimer() override {
    timer = true;
    log_.push_back("timer.enable");
  }
  void closeMediaAndDeleteFile() override { log_.push_back("media.close"); }
  void closeMainWindow() override {
    closed = true;
    log_.push_back("window.close");
  }
  void setCurrentImageAsWallpaper() override { log_.push_back("wallpaper"); }
  bool timer = true;
  bool closed = false;

 private:
  Log& log_;
};

// Wires the rules to fakes and a real engine. The order of the members matters: they are built top
// to bottom, and the later ones take references to the earlier ones, such as the log, the loop and
// the clock.
struct Fixture {
  explicit Fixture(PlayerSettings s) : settings(s) {
    // The callback reads accept at the time it is called, so a test can change the answer after
    // construction. It captures this, so a Fixture must stay where it was built.
    rules.verifyPassword = [this] {
      log.push_back(std::string("password ") + (accept ? "accept" : "refuse"));
      return accept;
    };
  }
  Log log;
  PlayerSettings settings;
  HeadlessMainLoop loop;
  RealClock clock;
  TransitionEngine engine{loop, clock};
  fake::FakeCursor cursor{log};
  FakeExitWindow window{log};
  ExitRules rules{window, engine, cursor, settings};
  bool accept = true;
};

TEST(ExitRules, KeyEndsAfterPasswordInOrder) {
  Fixture f(exits(false, false, true, false));
  f.rules.onInput(key(InputKind::KeyUp, 'Q'));
  // The timer stops before the password is asked for and is enabled again whatever the answer; the
  // media is closed before the window.
  EXPECT_EQ(f.log, (Log{"timer.stop", "password accept", "timer.enable", "media.close", "window.close"}));
}

TEST(ExitRules, RefusedPasswordKeepsTheShowGoing) {
  Fixture f(exits(false, false, true, false));
  f.accept = false;
  f.window.timer = false;
  f.rules.onInput(key(InputKind::KeyDown, 'Q'));
  EXPECT_EQ(f.log, (Log{"timer.stop", "password refuse", "timer.enable"}));
  EXPECT_TRUE(f.window.timer);  // enabled whatever it was before
  // If suspended stayed set after a refusal, later input would be ignored and the show could no
  // longer be ended.
  EXPECT_FALSE(f.rules.suspended);
}

TEST(ExitRules, SuspendedIgnoresEverything) {
  // With all four rules on, both messages would end the show if the suspended flag were not looked
  // at first.
  Fixture f(exits(true, true, true, true));
  f.rules.suspended = true;
  f.rules.onInput(key(InputKind::KeyDown, kKeyEscape));
  f.rules.onInput(move(500, 500));
  EXPECT_TRUE(f.log.empty());
}

TEST(ExitRules, MouseMoveWithExitOffShowsCursorEachTime) {
  Fixture f(exits(false, false, true, false));
  f.cursor.pos = {10, 10};
  f.rules.onWindowShown();
  EXPECT_EQ(f.rules.startCursorPos, (ScreenPoint{10, 10}));
  f.cursor.count = -1;
  f.rules.onInput(move(15, 15));
  // (15, 15) is within 5 pixels of the start, so the count stays at -1. The two moves after it are
  // beyond the threshold and raise it by one each, to 1.
  EXPECT_EQ(f.cursor.count, -1);
  f.rules.onInput(move(16, 10));
  f.rules.onInput(move(30, 30));
  EXPECT_EQ(f.cursor.count, 1);
  EXPECT_FALSE(f.window.closed);
}

TEST(ExitRules, SecondMonitorUsesTheSystemPointer) {
  Fixture f(exits(true, false, false, false));
  f.rules.secondMonitor = true;
  f.rules.startCursorPos = {0, 0};
  f.cursor.pos = {3, 3};
  // The pointer at (3, 3) decides, not the message at (900, 900). Below it is the other way round:
  // the message says (0, 0), but the pointer has moved 6 pixels down and the show ends.
  f.rules.onInput(move(900, 900));  // mirror-window coordinates: not used
  EXPECT_FALSE(f.window.closed);
  f.cursor.pos = {0, 6};
  f.rules.onInput(move(0, 0));
  EXPECT_TRUE(f.window.closed);
}

TEST(ExitRules, F1OpensHomePageF2SetsWallpaper) {
  Fixture f(exits(false, false, true, false));
  f.rules.Exitlink = "https://example.com/goodbye";
  f.rules.onInput(key(InputKind::KeyDown, kKeyF2));
  // F2 leaves the timer alone, asks for no password and keeps the exit link; the log holds the
  // wallpaper step and nothing else.
  EXPECT_EQ(f.log, (Log{"wallpaper"}));
  EXPECT_EQ(f.rules.Exitlink, "https://example.com/goodbye");
  f.rules.onInput(key(InputKind::KeyDown, kKeyF1));
  // F1 replaces the show's own exit link before the show ends, so the home page is what is left to
  // be opened at closing.
  EXPECT_EQ(f.rules.Exitlink, std::string(kHomePage));
  EXPECT_TRUE(f.window.closed);
}

TEST(ExitRules, NoComponentNoPasswordCheck) {
  Fixture f(exits(false, true, false, false));
  // An empty callback has to be tested for before the call, since calling an empty std::function
  // throws. The show then ends as if the password had been accepted.
  f.rules.verifyPassword = nullptr;
  f.rules.onInput(key(InputKind::ActivateApp, 0));
  EXPECT_EQ(f.log, (Log{"timer.stop", "timer.enable", "media.close", "window.close"}));
}

// A key during a transition: the transition stops without its final picture, then the end
// is completed by the timer restart (as RestartTimer does), with the password.
TEST(ExitRules, KeyDuringTransition) {
  for (bool accept : {true, false}) {
    Fixture f(exits(false, false, true, false));
    f.accept = accept;
    HeadlessSurface screen(64, 48, kBlack);
    const Bitmap32 white(64, 48, kWhite);
    f.engine.runTransition(screen, white, 115, 40, 64);  // a slow crossfade
    // The transition has been started but the loop has not run it to its end, so the key below
    // arrives in the middle of it.
    ASSERT_TRUE(f.engine.transBusy);
    f.rules.onInput(key(InputKind::KeyDown, 'K'));
    EXPECT_EQ(f.log, (Log{"media.close"}));  // no password while the screen still moves
    EXPECT_TRUE(f.engine.transAbort && f.engine.transSkipFinalCopy);
    // Runs the loop until the transition has noticed the abort and stopped; the password may be
    // asked for only after that.
    f.engine.waitIdle();
    EXPECT_NE(screen.bitmap().pixel(0, 0), kWhite);  // no final full copy
    // Plays the part of the timer restart, which completes the pending end of the show.
    if (f.engine.transAbort) f.rules.finishScreenSaver(true);
    EXPECT_EQ(f.window.closed, accept);
    if (!accept) {
      // A refusal has to clear both flags, or the next transition would be cut short and miss its
      // final picture.
      EXPECT_FALSE(f.engine.transAbort || f.engine.transSkipFinalCopy);
      EXPECT_TRUE(f.window.timer);
    }
  }
}

}  // namespace
}  // namespace show

namespace show {
namespace {

class FakeCloseSteps : public CloseSteps {
 public:
  explicit FakeCloseSteps(fake::Log& log) : log_(log) {}
  void stopTimer() override { log_.push_back("timer.stop"); }
  void hideMainWindow() override { log_.push_back("window.hide"); }
  void showCursor() override { log_.push_back("cursor.show"); }
  void deleteTempFile(const std::string& name) override { log_.push_back("delete " + name); }
  void releaseHostComponent() override { log_.push_back("host.release"); }
  void openAddress(const std::string& address) override { log_.push_back("open " + address); }
  void saveOptions() override { log_.push_back("save"); }
  void releaseShow() override { log_.push_back("release"); }

 private:
  fake::Log& log_;
};

TEST(onWindowClosing, StepsByMode) {
  struct Case {
    CloseFacts facts;
    fake::Log tail;  // after the common first steps
  };
  // An empty file name or address skips its step, as the second row shows. With the first flag
  // false, options are saved and neither the address nor the show's release comes up. With the
  // second flag true, the release is all that remains, although a file and an address are given.
  const Case cases[] = {
      {{true, false, "https://example.com/bye", "SSSND.mp3"},
       {"delete SSSND.mp3", "open https://example.com/bye", "release"}},
      {{true, false, "", ""}, {"release"}},
      {{false, false, "https://example.com/bye", ""}, {"save"}},
      {{true, true, "https://example.com/bye", "SSSND.mp3"}, {"release"}},
  };
  for (const Case& c : cases) {
    fake::Log log;
    FakeCloseSteps steps(log);
    HeadlessMainLoop loop;
    RealClock clock;
    TransitionEngine engine(loop, clock);
    onWindowClosing(steps, engine, c.facts);
    // The flag is set even with the engine idle, so closing does not depend on whether a
    // transition happens to be running.
    EXPECT_TRUE(engine.transAbort);
    // These steps come first in all modes, and SSDATA.DAT is deleted here whether or not the facts
    // name another file.
    fake::Log expected{"timer.stop", "window.hide", "cursor.show", "delete SSDATA.DAT", "host.release"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(log, expected);
  }
}

}  // namespace
}  // namespace show
