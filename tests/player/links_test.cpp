/*
 * Checks which texts may be handed to the shell as an address. One table goes through openAddress
 * with a fake opener that records what it opened and refused, another through withWebPrefix, which
 * completes a bare website name. isOpenableAddress ties the two together, since a prefixed text
 * still has to pass it, and so does the built-in home page.
 */
#include "player/Links.h"

#include <gtest/gtest.h>

#include "support/FakeHost.h"

namespace show {
namespace {

TEST(Links, OnlyWebAndMailAddressesReachTheShell) {
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"http://example.com/", true},
      {"HTTP://EXAMPLE.COM", true},
      {"https://example.com/a?b=c#d", true},
      {"HtTpS://x", true},
      {"mailto:someone@example.com", true},
      {"MAILTO:someone@example.com", true},
      {"file:///etc/passwd", false},
      {"file:C:/x.exe", false},
      {"\\\\host\\share", false},
      {"C:\\x.exe", false},
      {"calc.exe", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"http:example.com", false},
      {"mailto:", false},
      {" http://example.com", false},
      {"http://example.com\" --new-window file:///x", false},
      {"http://example.com\n", false},
      {"www.example.com", false},
  };
  for (const Case& c : cases) {
    fake::Log log;
    fake::FakeOpener shell(log);
    EXPECT_EQ(openAddress(shell, c.address, 5, ShowMode::Normal), c.opened) << c.address;
    EXPECT_EQ(shell.opened.size(), c.opened ? 1u : 0u) << c.address;
    EXPECT_EQ(shell.refused.size(), c.opened ? 0u : 1u) << c.address;
  }
}

TEST(Links, WebsitePrefixOnlyWithoutScheme) {
  struct Case {
    const char* website;
    const char* result;
  };
  const Case cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"http://example.com", "http://example.com"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"https://example.com", "https://example.com"},
      {"mailto:a@example.com", "mailto:a@example.com"},
      {"example.com:8080/shows", "http://example.com:8080/shows"},
      {"localhost:8080", "http://localhost:8080"},
      {"example.com/a:b", "http://example.com/a:b"},
  };
  for (const Case& c : cases) EXPECT_EQ(withWebPrefix(c.website), c.result) << c.website;
  // A text with a scheme the shell must not get keeps it, and the open then refuses it.
  EXPECT_FALSE(isOpenableAddress(withWebPrefix("file:///x")));
  EXPECT_TRUE(isOpenableAddress(withWebPrefix("www.example.com")));
}

TEST(Links, HomePageIsAnOpenableBuilderPage) {
  const std::string home(kHomePage);
  EXPECT_TRUE(isOpenableAddress(home));
  EXPECT_NE(home.find("/pavonetrix/"), std::string::npos);
  const auto query = home.find('?');
  // Must stop here on failure, because npos + 1 wraps to 0 and the search below would then cover
  // the whole address.
  ASSERT_NE(query, std::string::npos);
  const std::string q = home.substr(query + 1);
  EXPECT_TRUE(q.rfind("refid=", 0) == 0 || q.find("&refid=") != std::string::npos) << home;
}

}  // namespace
}  // namespace show
