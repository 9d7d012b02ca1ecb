// The user's folders on a POSIX system, found from HOME alone when need be: a screen locker
// may start the player with HOME and little else, no XDG_* variable among them.
#include "platform/UserFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace show {

namespace fs = std::filesystem;

namespace {

// Settings files of a few kilobytes; one far larger is not one we should read whole.
constexpr std::uintmax_t kMaxSettingsFile = 4 << 20;

std::optional<std::string> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // The XDG rule: a relative path in these variables is invalid and ignored.
  if (!value || value[0] != '/') return std::nullopt;
  return std::string(value);
}

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<std::string>> readLines(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxSettingsFile) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// "~" and "~/..." are the home folder, as xscreensaver itself reads its image folder.
std::string expandHome(const std::string& path, const std::string& home) {
  if (path == "~") return home;
  if (path.rfind("~/", 0) == 0) return home + path.substr(1);
  return path;
}

// The value of `imageDirectory` in ~/.xscreensaver. The file is in X resource form, one
// `name:<tabs or spaces>value` a line, '!' or '#' starting a comment, a line ending in a
// backslash going on on the next (the list of programs); xscreensaver writes the value bare,
// with no quotes. Empty when it is not set. A URL (xscreensaver also takes a feed's address
// there) is no folder of ours and is never a path that exists.
std::string xscreensaverImageFolder(const std::string& home) {
  const auto lines = readLines(fs::path(home) / ".xscreensaver");
  if (!lines) return {};
  std::string value;
  std::string logical;
  for (const auto& line : *lines) {
    logical += line;
    if (!logical.empty() && logical.back() == '\\') {
      logical.pop_back();
      continue;
    }
    const std::string entry = trimmed(logical);
    logical.clear();
    if (entry.empty() || entry[0] == '!' || entry[0] == '#') continue;
    const auto colon = entry.find(':');
    if (colon == std::string::npos || trimmed(entry.substr(0, colon)) != "imageDirectory") continue;
    value = trimmed(entry.substr(colon + 1));  // the last one counts, as in a resource file
  }
  return value.empty() ? value : expandHome(value, home);
}

// XDG_PICTURES_DIR of user-dirs.dirs: `XDG_PICTURES_DIR="$HOME/Pictures"`, the value quoted,
// "$HOME" or "/" at its start, a backslash taking the next character as it is. Empty when
// unset or set to the home folder itself (which is how that file turns a folder off: we
// never follow a whole home folder on a guess).
std::string xdgPicturesFolder(const std::string& home) {
  const auto config = absoluteVariable("XDG_CONFIG_HOME");
  const auto lines = readLines(fs::path(config ? *config : home + "/.config") / "user-dirs.dirs");
  if (!lines) return {};
  std::string found;
  for (const auto& line : *lines) {
    const std::string entry = trimmed(line);
    if (entry.rfind("XDG_PICTURES_DIR=", 0) != 0) continue;
    std::string raw = entry.substr(std::strlen("XDG_PICTURES_DIR="));
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.substr(1, raw.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      value = home + value.substr(5);
    else if (value.empty() || value[0] != '/')
      continue;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    std::string bareHome = home;
    while (bareHome.size() > 1 && bareHome.back() == '/') bareHome.pop_back();
    found = value == bareHome ? std::string() : value;
  }
  return found;
}

}  // namespace

std::vector<std::string> defaultPhotoFolders() {
  const auto home = absoluteVariable("HOME");
  if (!home) return {};
  for (const std::string& folder : {xscreensaverImageFolder(*home), xdgPicturesFolder(*home)})
    if (isFolder(folder)) return {folder};
  if (const std::string pictures = *home + "/Pictures"; isFolder(pictures)) return {pictures};
  return {};
}

Result<fs::path> userCacheFolder() {
  fs::path base;
  if (const auto cache = absoluteVariable("XDG_CACHE_HOME"))
    base = *cache;
  else if (const auto home = absoluteVariable("HOME"))
    base = fs::path(*home) / ".cache";
  else
    return fail("no cache folder: neither XDG_CACHE_HOME nor HOME names one");
  const fs::path folder = base / "Pavonetrix";
  // Every folder made on the way is the user's alone, as the cache folder itself should be.
  fs::path step;
  for (const auto& part : folder) {
    step /= part;
    if (step == step.root_path()) continue;
    if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
      return fail("cannot create " + step.string() + ": " + std::strerror(errno));
  }
  if (!isFolder(folder)) return fail(folder.string() + " is not a folder");
  return folder;
}

}  // namespace show
