/*
 * Checks the About window's texts and the rules for opening links from it, from the website button
 * and from the banner. A fake machine logs each request to its shell as opened or refused,
 * together with the owner handle and show mode, so the tests compare log lines instead of starting
 * a browser.
 */
#include "ui/AboutWindow.h"

#include <gtest/gtest.h>

#include "support/FakeHost.h"
#include "player/Links.h"

namespace show {
namespace {

TEST(AboutWindow, DesignedAndFilledAtShow) {
  AboutWindow a;
  EXPECT_EQ(a.caption, "About");
  EXPECT_EQ(a.clientSize, (WindowSize{314, 168}));
  EXPECT_FALSE(a.visible);
  // Empty title and text are replaced by stock wording, while an empty link hides its label.
  a.onWindowShown("", "", "");
  EXPECT_EQ(a.Title.caption, "Screen Saver");
  EXPECT_EQ(a.text.caption, "Created by Unknown Author");
  EXPECT_FALSE(a.link.visible);
  a.onWindowShown("Autumn", "By me", "www.example.com");
  EXPECT_EQ(a.Title.caption, "Autumn");
  EXPECT_EQ(a.text.caption, "By me");
  EXPECT_EQ(a.link.caption, "www.example.com");
}

TEST(AboutWindow, WebsiteButtonPrefixesForTheRestOfTheRun) {
  fake::FakeMachine m;
  std::string website = "www.example.com";
  // The string is passed by reference and gets the prefix written back, which is why the About
  // window opened below shows the prefixed address without adding it itself.
  onWebsiteButtonClick(website, m.shell, 9);
  EXPECT_EQ(website, "http://www.example.com");
  EXPECT_EQ(m.log.back(), "shell.open http://www.example.com owner 9 normal");
  AboutWindow about;
  about.handle = 4;
  bool shown = false;
  onAboutButtonClick(about, "T", "", website, [&] { shown = true; });
  EXPECT_TRUE(shown && about.visible);
  EXPECT_EQ(about.link.caption, "http://www.example.com");
  about.onLinkClick(m.shell);
  EXPECT_EQ(m.log.back(), "shell.open http://www.example.com owner 4 normal");
  about.onCloseButtonClick();
  EXPECT_FALSE(about.visible);
}

TEST(AboutWindow, LinksTable) {
  struct Case {
    const char* website;
    const char* opened;  // nullptr: refused
  };
  const Case cases[] = {
      {"HTTP://example.com", "HTTP://example.com"},
      {"https://example.com", "https://example.com"},
      {"mailto:me@example.com", "mailto:me@example.com"},
      {"file:///etc/passwd", nullptr},
      {"C:\\x.exe", nullptr},
      {"\\\\host\\share", nullptr},  // prefixed, and the backslashes are refused
      {"www.example.com", "http://www.example.com"},
  };
  // An address that already has an accepted scheme goes through unchanged, upper case included. A
  // fresh machine per row keeps the opened and refused counts at one.
  for (const Case& c : cases) {
    fake::FakeMachine m;
    std::string website = c.website;
    onWebsiteButtonClick(website, m.shell, 1);
    if (c.opened) {
      ASSERT_EQ(m.shell.opened.size(), 1u) << c.website;
      EXPECT_EQ(m.shell.opened[0], c.opened);
    } else {
      EXPECT_TRUE(m.shell.opened.empty()) << c.website;
      EXPECT_EQ(m.shell.refused.size(), 1u) << c.website;
    }
  }
}

TEST(AboutWindow, BannerAndHomePageLinks) {
  fake::FakeMachine m;
  // An empty link is ignored without even a refusal in the log, unlike the javascript: link below.
  onBannerClick("", m.shell);
  EXPECT_TRUE(m.log.empty());
  onBannerClick("https://example.com/banner", m.shell);
  EXPECT_EQ(m.log.back(), "shell.open https://example.com/banner owner 0 default");
  onBannerClick("javascript:alert(1)", m.shell);
  EXPECT_EQ(m.log.back(), "shell.refused javascript:alert(1)");
  onLinkClick(m.shell, 3);
  EXPECT_EQ(m.log.back(), "shell.open " + std::string(kHomePage) + " owner 3 normal");
}

}  // namespace
}  // namespace show
