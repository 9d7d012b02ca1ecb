/*
 * Builds the text of a desktop entry in two layers of escaping: an argument is first quoted for
 * the Exec line, then escaped again as a string value of the file. Any argument that cannot be
 * written fails the whole entry.
 */
#include "tools/showkit/DesktopEntry.h"

namespace showtool {

namespace {

// Unsigned, because UTF-8 bytes above 0x7F would be negative in a signed char and pass for control
// characters.
bool hasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A value of a string key: a backslash stands for itself only when doubled.
std::string stringValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

show::Result<std::string> desktopExecArgument(const std::string& argument) {
  if (argument.empty() || hasControl(argument))
    return show::fail("a command line argument is empty or holds control characters");
  static const std::string reserved = " \t\"'\\><~|&;$*?#()`";
  std::string quoted;
  if (argument.find_first_of(reserved) == std::string::npos) {
    quoted = argument;
  } else {
    quoted = "\"";
    for (char c : argument) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  }
  std::string out;
  for (char c : quoted) {
    if (c == '%') out += '%';
    out += c;
  }
  // The argument a\b is quoted as "a\\b" above and leaves here as "a\\\\b", with four backslashes.
  return stringValue(out);
}

show::Result<std::string> desktopEntryText(const DesktopEntry& entry) {
  std::string exec;
  for (const auto& a : entry.command) {
    auto q = desktopExecArgument(a);
    if (!q) return show::Failure{q.error()};
    exec += (exec.empty() ? "" : " ") + q.value();
  }
  // The quoted result is not used; the call refuses an empty path or one with control characters.
  auto tryExec = desktopExecArgument(entry.tryExec);
  if (!tryExec || hasControl(entry.name) || hasControl(entry.comment))
    return show::fail("the saver's name, comment or program holds control characters");
  // TryExec is a plain path, not an Exec line: only the file's own escapes apply.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         stringValue(entry.name) + "\nComment=" + stringValue(entry.comment) + "\nExec=" + exec +
         "\nTryExec=" + stringValue(entry.tryExec) +
         "\n"
         "StartupNotify=false\n"
         "Terminal=false\n"
         "Categories=Screensaver;\n"
         "OnlyShowIn=MATE;XFCE;\n";
}

}  // namespace showtool
