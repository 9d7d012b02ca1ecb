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

TEST(Links, MailAddressesKeepOnlyTheFieldsOfAMail) {
  struct Case {
    const char* address;
    const char* opened;  // nullptr: refused
  };
  const Case cases[] = {
      {"mailto:a@example.com?attach=/root/.ssh/id_rsa", "mailto:a@example.com"},
      {"mailto:?attach=/root/.ssh/id_rsa", nullptr},  // nothing left to write a mail from
      {"mailto:a@example.com,b@example.com?subject=Hi&body=Line%0D%0Aline&cc=c@x&bcc=d@x",
       "mailto:a@example.com,b@example.com?subject=Hi&body=Line%0D%0Aline&cc=c@x&bcc=d@x"},
      {"mailto:a@x?Attach=f&SUBJECT=Hi&attachment=g&%61ttach=h&body=b", "mailto:a@x?SUBJECT=Hi&body=b"},
      {"mailto:a@x?x-unknown=1&to=evil@x&in-reply-to=y", "mailto:a@x"},
      {"mailto:?subject=Only%20a%20subject&attach=f", "mailto:?subject=Only%20a%20subject"},
      {"mailto:a@x?body=b#attach=f", "mailto:a@x?body=b"},
      {"mailto:a@x?&&subject=s&", "mailto:a@x?subject=s"},
      {"MAILTO:a@x", "MAILTO:a@x"},
      {"mailto:a@x?body=line\nnext", nullptr},  // a raw control character
      {"mailto:a@x?attach=\x01&subject=s", nullptr},
      {"https://example.com/?attach=x", "https://example.com/?attach=x"},  // not a mail: as it is
  };
  for (const Case& c : cases) {
    std::string address = c.address;
    // The table writes control characters as \n and \x01.
    for (auto [from, to] : {std::pair<std::string, char>{"\\n", '\n'}, {"\\x01", '\x01'}})
      for (auto at = address.find(from); at != std::string::npos; at = address.find(from))
        address.replace(at, from.size(), 1, to);
    fake::Log log;
    fake::FakeOpener shell(log);
    EXPECT_EQ(openAddress(shell, address, 5, ShowMode::Normal), c.opened != nullptr) << c.address;
    if (c.opened) {
      ASSERT_EQ(shell.opened.size(), 1u) << c.address;
      EXPECT_EQ(shell.opened[0], c.opened);
    } else {
      EXPECT_EQ(shell.refused.size(), 1u) << c.address;
    }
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
  ASSERT_NE(query, std::string::npos);
  const std::string q = home.substr(query + 1);
  EXPECT_TRUE(q.rfind("refid=", 0) == 0 || q.find("&refid=") != std::string::npos) << home;
}

}  // namespace
}  // namespace show
