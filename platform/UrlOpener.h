// Opening an address with the user's default program for it. The core hands over only
// addresses that passed its own check (player/Links.h): http, https and mailto; the shell
// never receives a file name, a program or another scheme from a show package.
#pragma once

#include <string>

#include "platform/Host.h"

namespace show {

// How the program that opens the address should show its window.
enum class ShowMode { Normal, Default };

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Starts the default action on `address`; `owner` (0 = none) parents any error box. The
  // result is not reported: an address that cannot be opened shows whatever the desktop
  // shows, and the player goes on.
  virtual void openAddress(const std::string& address, WindowHandle owner, ShowMode mode) = 0;
  // Told about an address that was not handed over because it failed the check; a shell
  // may log it, nothing is opened.
  virtual void addressRefused(const std::string& address) = 0;
};

}  // namespace show
