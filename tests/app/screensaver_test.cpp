#include "app/ScreenSaver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/FakeHost.h"

namespace show {
namespace {

using fake::FakeMachine;
using fake::Log;

struct Saver {
  explicit Saver(std::vector<std::string> args) : saver(services(), std::move(args)) {}
  HostServices services() { return {m.window, m.desktop, m.cursor, m.password}; }
  FakeMachine m;
  TScreenSaver saver;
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
  auto note = [&](const char* name) { return [&raised, name](TScreenSaver&) { raised.push_back(name); }; };
  s.saver.PasswordSetting = true;
  s.saver.OnPreviewActive = note("preview");
  s.saver.OnMainSaverActive = note("main");
  s.saver.OnConfigBoxActive = note("config");
  s.saver.OnPasswordSet = note("password");
  EXPECT_EQ(s.saver.ModeLetter(), c.letter);
  s.saver.SelectMode();
  ASSERT_FALSE(raised.empty());
  for (const auto& r : raised) EXPECT_EQ(r, c.event);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, SelectModeTest,
                         ::testing::Values(ModeCase{{"/S"}, 'S', "main"}, ModeCase{{"/s"}, 'S', "main"},
                                           ModeCase{{"-s"}, 'S', "main"}, ModeCase{{"s"}, '\0', "config"},
                                           ModeCase{{"/c:1234"}, 'C', "config"},
                                           ModeCase{{"/c", "1234"}, 'C', "config"},
                                           ModeCase{{"/a"}, 'A', "password"},
                                           ModeCase{{"/p", "123"}, 'P', "preview"},
                                           ModeCase{{}, '\0', "config"}, ModeCase{{"/"}, '\0', "config"},
                                           ModeCase{{"/Screensaver"}, 'S', "main"}));

TEST(ParseWindowHandle, DecimalOnly) {
  EXPECT_EQ(ParseWindowHandle("123"), 123);
  EXPECT_EQ(ParseWindowHandle("-1"), -1);
  EXPECT_EQ(ParseWindowHandle("0"), 0);
  EXPECT_FALSE(ParseWindowHandle(""));
  EXPECT_FALSE(ParseWindowHandle("12x"));
  EXPECT_FALSE(ParseWindowHandle(" 12"));
  EXPECT_FALSE(ParseWindowHandle("0x1F"));
  EXPECT_FALSE(ParseWindowHandle("99999999999999999999999"));
}

TEST(ScreenSaver, DefaultsAsDesigned) {
  Saver s({});
  const TScreenSaver& d = s.saver;
  EXPECT_TRUE(d.AutoEnable && d.AutoMaximize && d.AutoBorderLess && d.AutoOnTop && d.AutoMouseHide &&
              d.AutoPanelHide && d.PreviewWindow && d.MainScreenSaver && d.ConfigurationBox &&
              d.SystemKeysDisabled && d.PasswordSetting);
  EXPECT_EQ(d.ConfigurationBoxStyle, TConfigBoxStyle::cbsMessageDlg);
  EXPECT_TRUE(d.ConfigurationBoxPanel.empty());
  EXPECT_FALSE(d.ConfigurationBoxMessage.empty());
  EXPECT_FALSE(d.OnPreviewActive || d.OnMainSaverActive || d.OnConfigBoxActive || d.OnPasswordSet ||
               d.OnBeforePreviewActive || d.OnBeforeMainSaverActive || d.OnBeforeConfigBoxActive ||
               d.OnBeforePasswordSet);
  EXPECT_STREQ(TFormNotOwner().what(),
               "The TScreenSaver Component does not appear to be on a TForm. What are you trying to do?");
  EXPECT_STREQ(TDuplicateComponent().what(),
               "Why would you want more than 1 TScreenSaver component on a Form?");
}

TEST(ScreenSaver, MainSaverStepsInOrderAndUndoneByDestructor) {
  FakeMachine m;
  {
    TScreenSaver saver({m.window, m.desktop, m.cursor, m.password}, {"/s"});
    saver.OnBeforeMainSaverActive = [&](TScreenSaver&) { m.log.push_back("event before"); };
    saver.OnMainSaverActive = [&](TScreenSaver&) { m.log.push_back("event main"); };
    saver.DoMainSaver();
    EXPECT_EQ(m.log,
              (Log{"event before", "app.hide", "desktop.saver-running on", "cursor.hide", "window.maximized",
                   "window.border none", "window.ontop", "window.create", "hook.install", "event main"}));
    EXPECT_EQ(m.cursor.count, -1);
    m.log.clear();
  }
  EXPECT_EQ(m.log, (Log{"hook.remove", "desktop.saver-running off", "cursor.show"}));
  EXPECT_EQ(m.cursor.count, 0);
}

TEST(ScreenSaver, MainSaverWithoutWindowStepsStillHooks) {
  Saver s({"/s"});
  s.saver.MainScreenSaver = false;
  s.saver.DoMainSaver();
  EXPECT_EQ(s.m.log, (Log{"window.create", "hook.install"}));
}

TEST(ScreenSaver, WindowProcAnswersOnlyTheScreensaveCommand) {
  Saver s({"/s"});
  s.saver.DoMainSaver();
  ASSERT_TRUE(s.m.window.hook);
  EXPECT_EQ(s.m.window.hook({kWmSysCommand, kScScreenSave, 0}), std::optional<std::int64_t>(0));
  EXPECT_EQ(s.m.window.hook({kWmSysCommand, 0xF020, 0}), std::nullopt);             // minimise passes
  EXPECT_EQ(s.m.window.hook({kWmSysCommand, kScScreenSave | 1, 0}), std::nullopt);  // exact value only
  EXPECT_EQ(s.m.window.hook({0x0100, kScScreenSave, 0}), std::nullopt);
}

TEST(ScreenSaver, DestructorRunsInEveryModeButUnhooksOnlyWhatWasHooked) {
  FakeMachine m;
  { TScreenSaver saver({m.window, m.desktop, m.cursor, m.password}, {"/p", "5"}); }
  EXPECT_EQ(m.log, (Log{"desktop.saver-running off", "cursor.show"}));
}

TEST(ScreenSaver, PreviewEmbedsAt152x112WhateverTheParent) {
  Saver s({"/p", "4242"});
  s.saver.DoPreview();
  EXPECT_EQ(s.m.log,
            (Log{"app.hide", "app.style tool+topmost", "window.create", "window.embed 4242",
                 "window.bounds 100,50 1024x768", "window.scale 152/1024", "window.bounds 0,0 152x112"}));
}

TEST(ScreenSaver, PreviewWithoutMaximizeScalesFromOwnWidth) {
  Saver s({"/p", "9"});
  s.saver.AutoMaximize = false;
  s.saver.DoPreview();
  EXPECT_TRUE(contains(s.m.log, "window.scale 152/640"));
  EXPECT_FALSE(contains(s.m.log, "window.bounds 100,50 1024x768"));
}

TEST(ScreenSaver, PreviewWithBadOrMissingHandleShowsNormalWindow) {
  for (std::vector<std::string> args : {std::vector<std::string>{"/p"}, {"/p", "-1"}, {"/p", "abc"}}) {
    Saver s(args);
    bool raised = false;
    s.saver.OnPreviewActive = [&](TScreenSaver&) { raised = true; };
    s.saver.DoPreview();
    EXPECT_EQ(s.m.log, (Log{"app.hide", "app.style tool+topmost", "window.create"})) << args.size();
    EXPECT_TRUE(raised);
  }
}

TEST(ScreenSaver, LoadedFallsBackToMessageBoxWithoutPanel) {
  Saver s({"/c"});
  s.saver.AutoEnable = false;
  s.saver.ConfigurationBoxStyle = TConfigBoxStyle::cbsPanel;
  s.saver.ConfigurationBoxPanel = "CfgBox";
  s.saver.Loaded();
  EXPECT_EQ(s.saver.ConfigurationBoxStyle, TConfigBoxStyle::cbsMessageDlg);
  EXPECT_TRUE(s.saver.ConfigurationBoxPanel.empty());
  EXPECT_TRUE(s.m.log.empty());
}

TEST(ScreenSaver, PanelStyleKeepsDisplayPropertiesDisabledUntilDestroyed) {
  FakeMachine m;
  m.window.panels["CfgBox"] = {505, 381};
  m.desktop.displayProperties = 31;
  int configEvents = 0;
  {
    TScreenSaver saver({m.window, m.desktop, m.cursor, m.password}, {"/c:1234"});
    saver.ConfigurationBoxStyle = TConfigBoxStyle::cbsPanel;
    saver.ConfigurationBoxPanel = "CfgBox";
    saver.OnConfigBoxActive = [&](TScreenSaver&) { ++configEvents; };
    saver.Loaded();
    EXPECT_EQ(m.log, (Log{"panel.hide CfgBox", "panel.hide-others CfgBox", "panel.front CfgBox",
                          "window.normal", "window.border dialog", "window.client 505x381", "window.centre",
                          "desktop.disable 31", "desktop.foreground 31"}));
    EXPECT_FALSE(m.window.terminated);
    m.log.clear();
  }
  EXPECT_EQ(configEvents, 1);
  EXPECT_EQ(m.log, (Log{"desktop.enable 31", "desktop.saver-running off", "cursor.show"}));
}

TEST(ScreenSaver, PanelStyleWithoutLetterCLeavesDisplayPropertiesAlone) {
  FakeMachine m;
  m.window.panels["CfgBox"] = {505, 312};
  m.desktop.displayProperties = 31;
  {
    TScreenSaver saver({m.window, m.desktop, m.cursor, m.password}, {});
    saver.ConfigurationBoxStyle = TConfigBoxStyle::cbsPanel;
    saver.ConfigurationBoxPanel = "CfgBox";
    saver.Loaded();
  }
  for (const auto& line : m.log) EXPECT_EQ(line.find("desktop.disable"), std::string::npos);
  EXPECT_FALSE(contains(m.log, "desktop.enable 31"));
}

TEST(ScreenSaver, MessageBoxStyleRaisesTwiceAndTerminates) {
  Saver s({"/c:99"});
  s.m.desktop.displayProperties = 8;
  s.m.window.state = WindowState::Maximized;
  s.saver.ConfigurationBoxMessage = "No options";
  s.saver.OnConfigBoxActive = [&](TScreenSaver&) { s.m.log.push_back("event config"); };
  s.saver.OnBeforeConfigBoxActive = [&](TScreenSaver&) { s.m.log.push_back("event before"); };
  s.saver.DoConfigBox();
  EXPECT_EQ(s.m.log, (Log{"event before", "desktop.disable 8", "window.normal",
                          "window.bounds -740,50 640x480", "app.message No options", "event config",
                          "desktop.enable 8", "desktop.foreground 8", "app.terminate", "event config"}));
}

TEST(ScreenSaver, ConfigurationBoxOffOnlyRaisesEvents) {
  Saver s({});
  s.saver.ConfigurationBox = false;
  int n = 0;
  s.saver.OnConfigBoxActive = [&](TScreenSaver&) { ++n; };
  s.saver.DoConfigBox();
  EXPECT_TRUE(s.m.log.empty());
  EXPECT_EQ(n, 1);
}

TEST(ScreenSaver, PasswordSetAskedWithOwnerAndTerminates) {
  for (auto [args, owner] : {std::pair<std::vector<std::string>, std::string>{{"/a"}, "0"},
                             {{"/a", "5150"}, "5150"},
                             {{"/a", "junk"}, "0"}}) {
    Saver s(args);
    s.saver.OnPasswordSet = [&](TScreenSaver&) { s.m.log.push_back("event password"); };
    s.saver.DoPasswordSet();
    EXPECT_EQ(s.m.log, (Log{"app.hide", "window.minimized", "app.style tool+topmost",
                            "password.change " + owner, "event password", "app.terminate"}));
  }
}

TEST(ScreenSaver, PasswordSetOffOnlyRaisesEvent) {
  Saver s({"/a", "1"});
  s.saver.PasswordSetting = false;
  s.saver.DoPasswordSet();
  EXPECT_TRUE(s.m.log.empty());
}

TEST(ScreenSaver, VerifyPasswordRules) {
  struct Case {
    const char* arg;
    PasswordSwitch sw;
    PasswordCheck check;
    bool result;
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
    EXPECT_EQ(s.saver.VerifyPassword(), c.result) << c.arg << int(c.sw) << int(c.check);
    EXPECT_EQ(s.m.cursor.count, c.cursorCount);
    EXPECT_EQ(contains(s.m.log, "password.verify 606"), c.asked);
  }
}

TEST(ScreenSaver, VerifyPasswordWithoutMouseHideLeavesCursorAlone) {
  Saver s({"/s"});
  s.saver.AutoMouseHide = false;
  s.m.password.sw = PasswordSwitch::On;
  s.m.password.check = PasswordCheck::Refused;
  EXPECT_FALSE(s.saver.VerifyPassword());
  EXPECT_EQ(s.m.cursor.count, 0);
}

}  // namespace
}  // namespace show
