// Addresses the player hands to the desktop. The show package names three of them
// (Exitlink, Website, Bannerlink) and is outside input, so nothing reaches the shell unless
// it is plainly a web or mail address: a file name, a share, a program or another scheme
// would otherwise be started with the user's rights.
#pragma once

#include <string>
#include <string_view>

#include "platform/UrlOpener.h"

// The builder's home page, opened by F1 during a show and by the configuration panel's
// bottom link. A setting of the build: cmake -DSHOW_HOME_PAGE=<address>.
#ifndef SHOW_HOME_PAGE
#define SHOW_HOME_PAGE "https://www.example.com/pavonetrix/?refid=showplayer"
#endif

namespace show {

inline constexpr std::string_view kHomePage = SHOW_HOME_PAGE;

// True for an http or https address with a host, or a mailto address with a recipient,
// with no space, quote or control character that could split it into more than one
// argument on the way to the program that opens it. The scheme's letter case is free.
[[nodiscard]] bool isOpenableAddress(std::string_view address);

// True when the text starts with a scheme ("https:", "mailto:", "x-y+z:") rather than a
// host and port ("www.example.com:8080").
[[nodiscard]] bool hasScheme(std::string_view text);

// The website button's rule: "http://" in front only when the text has no scheme, so
// "https://x" and "HTTP://x" stay as they are.
[[nodiscard]] std::string withWebPrefix(std::string_view website);

// Hands `address` to the shell when IsOpenableAddress, else tells the shell it was
// refused. Returns whether it was handed over.
bool openAddress(UrlOpener& shell, const std::string& address, WindowHandle owner, ShowMode mode);

}  // namespace show
