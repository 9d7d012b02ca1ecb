/*
 * Runs ScreenSaverHost against a FakeMachine that plays the window, desktop, cursor and password
 * services and writes what is done to it into one log. A test builds the host from command-line
 * words, changes some of its public settings, calls a do... routine or loaded(), and compares the
 * log, so the order of the steps is fixed as well as the steps. Event handlers often write into
 * the same log to show where they fall among the steps. The host's destructor also acts on the
 * machine, so tests that check it keep the FakeMachine in an outer scope and read the log after
 * the host has gone.
 */
#include "app/ScreenSaver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/FakeHost.h"

namespace show {
namespace {

using fake::FakeMachine;
using fake::Log;

// The order of the members matters: m is built before saver, whose constructor is handed m's
// services, and is destroyed after it, so the host's destructor still has a machine to act on.
struct Saver {
  explicit Saver(std::vector<std::string> args) : saver(services(), std::move(args)) {}
  HostServices services() { return {m.window, m.desktop, m.cursor, m.password}; }
  FakeMachine m;
  ScreenSaverHost saver;
};

bool contains(const Log& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

struct ModeCase {
  std::vector<std::string> args;
  char letter;
  const char* event;  // the mode event that must be raised, alone
};

class SelectModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SelectModeTest, LetterAndRoutine) {
  const ModeCase& c = GetParam();
  Saver s(c.args);
  std::vector<std::string> raised;
  // The name is captured by value because the parameter is gone when the handler runs; the list is
  // captured by reference so that all four handlers fill the same one.
  auto note = [&](const char* name) { return [&raised, name](ScreenSaverHost&) { raised.push_back(name); }; };
  s.saver.passwordSetting = true;
  s.saver.onPreviewActive = note("preview");
  s.saver.onMainSaverActive = note("main");
  s.saver.onConfigBoxActive = note("config");
  s.saver.onPasswordSet = note("password");
  EXPECT_EQ(s.saver.modeLetter(), c.letter);
  s.saver.selectMode();
  ASSERT_FALSE(raised.empty());
  // The count is left open because one mode may raise its event more than once: the message box
  // style raises the config event twice.
  for (const auto& r : raised) EXPECT_EQ(r, c.event);
}

// The letter needs a leading / or -, so a bare "s" has none and falls to the config box, as does
// an empty command line. Case is ignored and only the first character after the switch counts:
// "/Screensaver" gives S and "/c:1234" gives C.
INSTANTIATE_TEST_SUITE_P(CommandLines, SelectModeTest,
                         ::testing::Values(ModeCase{{"/S"}, 'S', "main"}, ModeCase{{"/s"}, 'S', "main"},
                                           ModeCase{{"-s"}, 'S', "main"}, ModeCase{{"s"}, '\0', "config"},
                                           ModeCase{{"/c:1234"}, 'C', "config"},
                                           ModeCase{{"/c", "1234"}, 'C', "config"},
                                           ModeCase{{"/a"}, 'A', "password"},
                                           ModeCase{{"/p", "123"}, 'P', "preview"},
                                           ModeCase{{}, '\0', "config"}, ModeCase{{"/"}, '\0', "config"},
                                           ModeCase{{"/Screensaver"}, 'S', "main"}));

// The whole string must be a decimal number with at most a minus sign in front. A leading blank, a
// trailing letter, a hex prefix or a number too large for 64 bits is refused, not read in part.
TEST(parseWindowHandle, DecimalOnly) {
  EXPECT_EQ(parseWindowHandle("123"), 123);
  EXPECT_EQ(parseWindowHandle("-1"), -1);
  EXPECT_EQ(parseWindowHandle("0"), 0);
  EXPECT_FALSE(parseWindowHandle(""));
  EXPECT_FALSE(parseWindowHandle("12x"));
  EXPECT_FALSE(parseWindowHandle(" 12"));
  EXPECT_FALSE(parseWindowHandle("0x1F"));
  EXPECT_FALSE(parseWindowHandle("99999999999999999999999"));
}

TEST(ScreenSaver, DefaultsAsDesigned) {
  Saver s({});
  const ScreenSaverHost& d = s.saver;
  EXPECT_TRUE(d.autoEnable && d.autoMaximize && d.autoBorderLess && d.autoOnTop && d.autoMouseHide &&
              d.autoPanelHide && d.previewWindow && d.mainScreenSaver && d.configurationBox &&
              d.systemKeysDisabled && d.passwordSetting);
  EXPECT_EQ(d.configurationBoxStyle, ConfigBoxStyle::cbsMessageDlg);
  EXPECT_TRUE(d.configurationBoxPanel.empty());
  EXPECT_FALSE(d.configurationBoxMessage.empty());
  EXPECT_FALSE(d.onPreviewActive || d.onMainSaverActive || d.onConfigBoxActive || d.onPasswordSet ||
               d.onBeforePreviewActive || d.onBeforeMainSaverActive || d.onBeforeConfigBoxActive ||
               d.onBeforePasswordSet);
  EXPECT_STREQ(FormNotOwner().what(),
               "The TScreenSaver Component does not appear to be on a TForm. What are you trying to do?");
  EXPECT_STREQ(DuplicateComponent().what(),
               "Why would you want more than 1 TScreenSaver component on a Form?");
}

// The hook can only go in once the window exists, and the main event comes last, when the show is
// fully set up. The destructor takes the hook out first, then resets the desktop and the cursor.
TEST(ScreenSaver, MainSaverStepsInOrderAndUndoneByDestructor) {
  FakeMachine m;
  {
    ScreenSaverHost saver({m.window, m.desktop, m.cursor, m.password}, {"/s"});
    saver.onBeforeMainSaverActive = [&](ScreenSaverHost&) { m.log.push_back("event before"); };
    saver.onMainSaverActive = [&](ScreenSaverHost&) { m.log.push_back("event main"); };
    saver.doMainSaver();
    EXPECT_EQ(m.log,
              (Log{"event before", "app.hide", "desktop.saver-running on", "cursor.hide", "window.maximized",
                   "window.border none", "window.ontop", "window.create", "hook.install", "event main"}));
    // The cursor works as a counter, like ShowCursor in Windows: one hide takes it from 0 to -1,
    // and one show must bring it back.
    EXPECT_EQ(m.cursor.count, -1);
    // Emptied here so that the comparison after the scope sees the destructor's steps alone.
    m.log.clear();
  }
  EXPECT_EQ(m.log, (Log{"hook.remove", "desktop.saver-running off", "cursor.show"}));
  EXPECT_EQ(m.cursor.count, 0);
}

// Turning mainScreenSaver off drops the hiding, cursor and window-shape steps, but the window is
// still created and hooked.
TEST(ScreenSaver, MainSaverWithoutWindowStepsStillHooks) {
  Saver s({"/s"});
  s.saver.mainScreenSaver = false;
  s.saver.doMainSaver();
  EXPECT_EQ(s.m.log, (Log{"window.create", "hook.install"}));
}

// A value from the hook is the answer to the message; nullopt lets it go on to normal handling.
// Both the message and its parameter must match, so the screensave value under another message
// passes too.
TEST(ScreenSaver, WindowProcAnswersOnlyTheScreensaveCommand) {
  Saver s({"/s"});
  s.saver.doMainSaver();
  ASSERT_TRUE(s.m.window.hook);
  EXPECT_EQ(s.m.window.hook({kWmSysCommand, kScScreenSave, 0}), std::optional<std::int64_t>(0));
  EXPECT_EQ(s.m.window.hook({kWmSysCommand, 0xF020, 0}), std::nullopt);             // minimise passes
  EXPECT_EQ(s.m.window.hook({kWmSysCommand, kScScreenSave | 1, 0}), std::nullopt);  // exact value only
  EXPECT_EQ(s.m.window.hook({0x0100, kScScreenSave, 0}), std::nullopt);
}

// No do... routine has run here, yet the desktop flag and the cursor are still reset. There is no
// "hook.remove" because no hook was installed.
TEST(ScreenSaver, DestructorRunsInEveryModeButUnhooksOnlyWhatWasHooked) {
  FakeMachine m;
  { ScreenSaverHost saver({m.window, m.desktop, m.cursor, m.password}, {"/p", "5"}); }
  EXPECT_EQ(m.log, (Log{"desktop.saver-running off", "cursor.show"}));
}

// The window first takes its full bounds, then is scaled by 152 over its current width, here 1024,
// and only then shrinks to 152x112. Shrinking first would lose the width the scale is worked out
// from.
TEST(ScreenSaver, PreviewEmbedsAt152x112WhateverTheParent) {
  Saver s({"/p", "4242"});
  s.saver.doPreview();
  EXPECT_EQ(s.m.log,
            (Log{"app.hide", "app.style tool+topmost", "window.create", "window.embed 4242",
                 "window.bounds 100,50 1024x768", "window.scale 152/1024", "window.bounds 0,0 152x112"}));
}

// Without the maximise step the width is still the window's own 640, so the factor is 152/640
// instead of 152/1024.
TEST(ScreenSaver, PreviewWithoutMaximizeScalesFromOwnWidth) {
  Saver s({"/p", "9"});
  s.saver.autoMaximize = false;
  s.saver.doPreview();
  EXPECT_TRUE(contains(s.m.log, "window.scale 152/640"));
  EXPECT_FALSE(contains(s.m.log, "window.bounds 100,50 1024x768"));
}

// "-1" parses as a number but is still not taken as a parent, so it ends like a missing or
// unreadable handle: the window is created, not embedded, and the event is raised all the same.
TEST(ScreenSaver, PreviewWithBadOrMissingHandleShowsNormalWindow) {
  for (std::vector<std::string> args : {std::vector<std::string>{"/p"}, {"/p", "-1"}, {"/p", "abc"}}) {
    Saver s(args);
    bool raised = false;
    s.saver.onPreviewActive = [&](ScreenSaverHost&) { raised = true; };
    s.saver.doPreview();
    EXPECT_EQ(s.m.log, (Log{"app.hide", "app.style tool+topmost", "window.create"})) << args.size();
    EXPECT_TRUE(raised);
  }
}

TEST(ScreenSaver, LoadedFallsBackToMessageBoxWithoutPanel) {
  Saver s({"/c"});
  // Keeps loaded() from going on to run the mode, so the log stays empty and only the change of
  // settings is seen.
  s.saver.autoEnable = false;
  s.saver.configurationBoxStyle = ConfigBoxStyle::cbsPanel;
  s.saver.configurationBoxPanel = "CfgBox";
  s.saver.loaded();
  EXPECT_EQ(s.saver.configurationBoxStyle, ConfigBoxStyle::cbsMessageDlg);
  EXPECT_TRUE(s.saver.configurationBoxPanel.empty());
  EXPECT_TRUE(s.m.log.empty());
}

// The panel stays open after loaded() returns, so the program is not terminated and window 31
// stays disabled until the destructor enables it again. The client area takes the panel's own
// size, 505x381.
TEST(ScreenSaver, PanelStyleKeepsDisplayPropertiesDisabledUntilDestroyed) {
  FakeMachine m;
  m.window.panels["CfgBox"] = {505, 381};
  m.desktop.displayProperties = 31;
  int configEvents = 0;
  {
    ScreenSaverHost saver({m.window, m.desktop, m.cursor, m.password}, {"/c:1234"});
    saver.configurationBoxStyle = ConfigBoxStyle::cbsPanel;
    saver.configurationBoxPanel = "CfgBox";
    saver.onConfigBoxActive = [&](ScreenSaverHost&) { ++configEvents; };
    saver.loaded();
    EXPECT_EQ(m.log, (Log{"panel.hide CfgBox", "panel.hide-others CfgBox", "panel.front CfgBox",
                          "window.normal", "window.border dialog", "window.client 505x381", "window.centre",
                          "desktop.disable 31", "desktop.foreground 31"}));
    EXPECT_FALSE(m.window.terminated);
    m.log.clear();
  }
  EXPECT_EQ(configEvents, 1);
  EXPECT_EQ(m.log, (Log{"desktop.enable 31", "desktop.saver-running off", "cursor.show"}));
}

// An empty command line also opens the config box, but only the letter C ties it to the display
// properties window. The log is read after the destructor, so a stray enable would show as well.
TEST(ScreenSaver, PanelStyleWithoutLetterCLeavesDisplayPropertiesAlone) {
  FakeMachine m;
  m.window.panels["CfgBox"] = {505, 312};
  m.desktop.displayProperties = 31;
  {
    ScreenSaverHost saver({m.window, m.desktop, m.cursor, m.password}, {});
    saver.configurationBoxStyle = ConfigBoxStyle::cbsPanel;
    saver.configurationBoxPanel = "CfgBox";
    saver.loaded();
  }
  for (const auto& line : m.log) EXPECT_EQ(line.find("desktop.disable"), std::string::npos);
  EXPECT_FALSE(contains(m.log, "desktop.enable 31"));
}

TEST(ScreenSaver, MessageBoxStyleRaisesTwiceAndTerminates) {
  Saver s({"/c:99"});
  s.m.desktop.displayProperties = 8;
  // Starts maximised, so the log must show the return to normal before the window is moved.
  s.m.window.state = WindowState::Maximized;
  s.saver.configurationBoxMessage = "No options";
  s.saver.onConfigBoxActive = [&](ScreenSaverHost&) { s.m.log.push_back("event config"); };
  s.saver.onBeforeConfigBoxActive = [&](ScreenSaverHost&) { s.m.log.push_back("event before"); };
  s.saver.doConfigBox();
  // The move puts the window's right edge at -740 + 640 = -100, left of the origin, while the
  // message shows. Window 8 is enabled again before it is brought to the front, and the second
  // config event follows the terminate call.
  EXPECT_EQ(s.m.log, (Log{"event before", "desktop.disable 8", "window.normal",
                          "window.bounds -740,50 640x480", "app.message No options", "event config",
                          "desktop.enable 8", "desktop.foreground 8", "app.terminate", "event config"}));
}

// With the box off the event comes once, not twice, and the program is not terminated.
TEST(ScreenSaver, ConfigurationBoxOffOnlyRaisesEvents) {
  Saver s({});
  s.saver.configurationBox = false;
  int n = 0;
  s.saver.onConfigBoxActive = [&](ScreenSaverHost&) { ++n; };
  s.saver.doConfigBox();
  EXPECT_TRUE(s.m.log.empty());
  EXPECT_EQ(n, 1);
}

// The second word names the owner window of the password dialog; a missing or unreadable one
// becomes 0 and the dialog is still asked for.
TEST(ScreenSaver, PasswordSetAskedWithOwnerAndTerminates) {
  for (auto [args, owner] : {std::pair<std::vector<std::string>, std::string>{{"/a"}, "0"},
                             {{"/a", "5150"}, "5150"},
                             {{"/a", "junk"}, "0"}}) {
    Saver s(args);
    s.saver.onPasswordSet = [&](ScreenSaverHost&) { s.m.log.push_back("event password"); };
    s.saver.doPasswordSet();
    EXPECT_EQ(s.m.log, (Log{"app.hide", "window.minimized", "app.style tool+topmost",
                            "password.change " + owner, "event password", "app.terminate"}));
  }
}

// With passwordSetting off nothing is hidden, no password is asked for and the program is not
// terminated.
TEST(ScreenSaver, PasswordSetOffOnlyRaisesEvent) {
  Saver s({"/a", "1"});
  s.saver.passwordSetting = false;
  s.saver.doPasswordSet();
  EXPECT_TRUE(s.m.log.empty());
}

// The password is asked for only in mode S and unless the switch is Off; an unreadable switch
// counts as On. Only a refusal gives false: a check that is unavailable lets the user out.
TEST(ScreenSaver, VerifyPasswordRules) {
  struct Case {
    const char* arg;
    PasswordSwitch sw;
    PasswordCheck check;
    bool result;
    // The hide before the call makes it -1. Leaving the show brings it to 0, asked or not; a
    // refusal ends at -1 again, as the show goes on.
    int cursorCount;  // after hiding once for the show and the check
    bool asked;
  };
  const Case cases[] = {
      {"/s", PasswordSwitch::Off, PasswordCheck::Refused, true, 0, false},
      {"/s", PasswordSwitch::On, PasswordCheck::Accepted, true, 0, true},
      {"/s", PasswordSwitch::On, PasswordCheck::Refused, false, -1, true},
      {"/s", PasswordSwitch::On, PasswordCheck::Unavailable, true, 0, true},
      {"/s", PasswordSwitch::Unreadable, PasswordCheck::Refused, false, -1, true},
      {"/c", PasswordSwitch::On, PasswordCheck::Refused, true, 0, false},
  };
  for (const Case& c : cases) {
    Saver s({c.arg});
    s.m.desktop.foreground = 606;
    s.m.password.sw = c.sw;
    s.m.password.check = c.check;
    s.m.cursor.showCursor(false);
    EXPECT_EQ(s.saver.verifyPassword(), c.result) << c.arg << int(c.sw) << int(c.check);
    EXPECT_EQ(s.m.cursor.count, c.cursorCount);
    EXPECT_EQ(contains(s.m.log, "password.verify 606"), c.asked);
  }
}

// Nothing was hidden for the show, so the count starts at 0 and must end there even after a
// refusal.
TEST(ScreenSaver, VerifyPasswordWithoutMouseHideLeavesCursorAlone) {
  Saver s({"/s"});
  s.saver.autoMouseHide = false;
  s.m.password.sw = PasswordSwitch::On;
  s.m.password.check = PasswordCheck::Refused;
  EXPECT_FALSE(s.saver.verifyPassword());
  EXPECT_EQ(s.m.cursor.count, 0);
}

}  // namespace
}  // namespace show
