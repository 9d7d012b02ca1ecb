// The desktop entry a screen locker's list reads for a saver (mate-screensaver and
// xfce4-screensaver list those of category Screensaver): its text, with the command line
// quoted so that a path with spaces or quotes reaches the player as one argument.
#pragma once

#include <string>
#include <vector>

#include "base/Result.h"

namespace showtool {

struct DesktopEntry {
  std::string name;                  // the saver's name in the locker's list (UTF-8)
  std::string comment;               // one line under it
  std::vector<std::string> command;  // the program (an absolute path) and its arguments
  std::string tryExec;               // the program whose absence hides the entry
};

// One argument of an Exec line: as it is when it needs no quoting, else in double quotes
// with ", `, $ and \ escaped, then "%" doubled and backslashes doubled again for the file's
// own string escapes. Fails on control characters, which an Exec line cannot carry.
[[nodiscard]] show::Result<std::string> desktopExecArgument(const std::string& argument);

// The whole file; fails as desktopExecArgument does.
[[nodiscard]] show::Result<std::string> desktopEntryText(const DesktopEntry& entry);

}  // namespace showtool
