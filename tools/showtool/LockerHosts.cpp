/*
 * Starts other programs, collects what they print, and uses that to find MATE's and Xfce's lockers
 * on the session bus and to change their chosen saver. MATE settings go through gsettings and Xfce
 * ones through xfconf-query, one runCommand per read or write. selectInLocker returns the values
 * it found and the values it left as JSON; restoreLocker takes that record and writes the old
 * values back only while the current ones still equal the recorded ones. runCommand reports
 * failure as status -1, and a failed write of a setting is thrown as std::runtime_error.
 */
#include "LockerHosts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace showtool {

namespace fs = std::filesystem;

// The status stays -1 for an empty argv, a failed pipe or spawn, a timeout and a child ended by a
// signal, so callers need only compare with 0.
CommandOutput runCommand(const std::vector<std::string>& argv, int timeoutMs) {
  CommandOutput result;
  if (argv.empty()) return result;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child. The copy that dup2 puts on its standard
  // output lacks the flag, so that is the one write end the child holds.
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // posix_spawnp wants char* but does not write to the strings; argv owns them and outlives the
  // call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // posix_spawnp returns its error instead of setting errno, and then there is no child to wait
  // for. The parent's write end is already closed; left open, it would keep read from ever seeing
  // the end of the output.
  if (spawned != 0) {
    ::close(fds[0]);
    return result;
  }
  // One deadline for the whole run, not per read, so a program that keeps printing is stopped too.
  // The steady clock ignores changes to the time of day.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool timedOut = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // again.
    if (::poll(&p, 1, int(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    result.out.append(buf, std::size_t(n));
  }
  ::close(fds[0]);
  // The child is not yet reaped, so its pid cannot have passed to another process.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  // Waiting also after a kill leaves no zombie; a signal that interrupts the wait just repeats it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!timedOut && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

namespace {

// An empty or relative XDG_DATA_HOME is passed over for $HOME/.local/share.
fs::path dataHome() {
  if (const char* d = std::getenv("XDG_DATA_HOME"); d && d[0] == '/') return d;
  const char* h = std::getenv("HOME");
  if (!h || !*h) throw std::runtime_error("HOME is not set");
  return fs::path(h) / ".local/share";
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// A session bus to ask: named in the environment, or the user's own in the runtime folder.
// Without one nothing is started (a bus client would otherwise start a bus of its own).
bool haveSessionBus() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  // The error_code overload makes a folder that cannot be looked into count as no bus instead of
  // throwing.
  return run && run[0] == '/' && fs::exists(fs::path(run) / "bus", ec);
}

// The literal reply holds the word true or false. A failed call, or one past 5 seconds, counts as
// not owned.
bool busNameOwned(const std::string& name) {
  const CommandOutput r =
      runCommand({"dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                  "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                 5000);
  return r.status == 0 && r.out.find("true") != std::string::npos;
}

[[noreturn]] void failed(const std::string& what) {
  throw std::runtime_error(what);
}

// MATE: gsettings prints and takes values in one text form, so what was read goes back as is.
constexpr char kMateSchema[] = "org.mate.screensaver";

// The text keeps gsettings' own quotes: a mode comes back as 'single', quotes included.
std::string gsettingsGet(const std::string& key) {
  const CommandOutput r = runCommand({"gsettings", "get", kMateSchema, key});
  if (r.status != 0)
    failed("cannot read mate-screensaver's setting " + std::string(kMateSchema) + " " + key +
           " (is mate-screensaver installed?)");
  return trimmed(r.out);
}

void gsettingsSet(const std::string& key, const std::string& value) {
  if (runCommand({"gsettings", "set", kMateSchema, key, value}).status != 0)
    failed("cannot write mate-screensaver's setting " + std::string(kMateSchema) + " " + key);
}

// A GVariant text string: in single quotes, with \ and ' escaped.
std::string variantString(const std::string& s) {
  // For example, it's becomes 'it\'s'.
  std::string out = "'";
  for (char c : s) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// Xfce: xfconf-query prints a value, or "Value is an array with N items:" and one per line;
// a property that was never set is absent (kept as null) and is reset again on restore.
constexpr char kXfceChannel[] = "xfce4-screensaver";
constexpr char kXfceMode[] = "/saver/mode";
constexpr char kXfceThemes[] = "/saver/themes/list";
constexpr int kXfceModeSingle = 2;  // blank only, random, single

// Gives null when the query fails, a string for a single value and an array of strings for a list.
// Numbers stay text, so mode 2 is "2".
nlohmann::json xfconfGet(const std::string& property) {
  const CommandOutput r = runCommand({"xfconf-query", "-c", kXfceChannel, "-p", property});
  if (r.status != 0) return nullptr;
  const std::string text = trimmed(r.out);
  if (text.rfind("Value is an array", 0) != 0) return text;
  // The header line and an empty one, then the items.
  nlohmann::json items = nlohmann::json::array();
  // `start` sits on the newline before the next item. After a header, an empty line, a and b, it
  // is moved to the second newline and the loop yields "a" and "b"; the last item has no newline
  // after it, so `end` is npos and ends the loop. A header alone gives an empty array.
  std::size_t start = text.find('\n');
  if (start != std::string::npos && start + 1 < text.size() && text[start + 1] == '\n') ++start;
  while (start != std::string::npos && start + 1 <= text.size()) {
    const std::size_t end = text.find('\n', start + 1);
    items.push_back(text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
    start = end;
  }
  return items;
}

// The arguments must begin with -p and the property, because the error message takes the name from
// args.at(1).
void xfconfRun(std::vector<std::string> args) {
  std::vector<std::string> argv = {"xfconf-query", "-c", kXfceChannel};
  argv.insert(argv.end(), args.begin(), args.end());
  if (runCommand(argv).status != 0)
    failed("cannot write xfce4-screensaver's setting " + args.at(1) +
           " (is xfconf installed, in a session?)");
}

// Sets `property` to `value` (null: takes it away), of `type` for each item.
void xfconfPut(const std::string& property, const nlohmann::json& value, const char* type) {
  // The old value is reset first, so -n creates the property afresh whatever type or length it
  // had.
  if (xfconfGet(property) != nullptr) xfconfRun({"-p", property, "-r"});
  if (value.is_null()) return;
  std::vector<std::string> args = {"-p", property, "-n"};
  if (value.is_array()) {
    for (const auto& item : value) args.insert(args.end(), {"-t", type, "-s", item.get<std::string>()});
    // With a single -t/-s pair xfconf-query would store a plain value; -a forces a list of one.
    if (value.size() == 1) args.push_back("-a");
    if (value.empty()) return;  // an empty list is no list to xfconf
  } else {
    args.insert(args.end(), {"-t", type, "-s", value.get<std::string>()});
  }
  xfconfRun(args);
}

}  // namespace

// Slug beach gives showplayer-beach.desktop in applications/screensavers, which lockerThemeId
// calls screensavers-showplayer-beach. The two must change together.
fs::path lockerEntryFile(const std::string& slug) {
  return dataHome() / "applications/screensavers" / ("showplayer-" + slug + ".desktop");
}

std::string lockerThemeId(const std::string& slug) {
  // The lockers name an entry by its desktop file id, the sub-folder joined with a dash.
  return "screensavers-showplayer-" + slug;
}

std::optional<Locker> lockerNamed(const std::string& name) {
  if (name == "xscreensaver") return Locker::xscreensaver;
  if (name == "mate" || name == "mate-screensaver") return Locker::mate;
  if (name == "xfce" || name == "xfce4-screensaver") return Locker::xfce;
  return std::nullopt;
}

// The names returned here are ones lockerNamed accepts, so a stored name can be turned back into
// its Locker.
const char* lockerName(Locker locker) {
  switch (locker) {
    case Locker::mate:
      return "mate-screensaver";
    case Locker::xfce:
      return "xfce4-screensaver";
    case Locker::xscreensaver:
      break;
  }
  return "xscreensaver";
}

std::vector<Locker> runningLockers() {
  std::vector<Locker> found;
  if (!haveSessionBus()) return found;
  if (busNameOwned("org.mate.ScreenSaver")) found.push_back(Locker::mate);
  if (busNameOwned("org.xfce.ScreenSaver")) found.push_back(Locker::xfce);
  return found;
}

// For xscreensaver nothing is changed and the result is a null JSON value, which restoreLocker
// turns down.
nlohmann::json selectInLocker(Locker locker, const std::string& themeId) {
  nlohmann::json change;
  if (locker == Locker::mate) {
    // Both old values are read before the first write, so a failed read throws with the settings
    // untouched.
    change["before"] = {{"mode", gsettingsGet("mode")}, {"themes", gsettingsGet("themes")}};
    std::string themes = "[";
    themes += variantString(themeId);
    themes += ']';
    change["after"] = {{"mode", "'single'"}, {"themes", themes}};
    // The list goes in before the mode, so single mode is not switched on while the old list is
    // still there.
    gsettingsSet("themes", change["after"]["themes"]);
    gsettingsSet("mode", change["after"]["mode"]);
    // Read back in gsettings' own form, so that a later comparison is of like with like.
    change["after"] = {{"mode", gsettingsGet("mode")}, {"themes", gsettingsGet("themes")}};
  } else if (locker == Locker::xfce) {
    change["before"] = {{"mode", xfconfGet(kXfceMode)}, {"themes", xfconfGet(kXfceThemes)}};
    xfconfPut(kXfceThemes, nlohmann::json::array({themeId}), "string");
    xfconfPut(kXfceMode, std::to_string(kXfceModeSingle), "int");
    change["after"] = {{"mode", xfconfGet(kXfceMode)}, {"themes", xfconfGet(kXfceThemes)}};
  }
  return change;
}

bool restoreLocker(Locker locker, const nlohmann::json& change) {
  if (!change.is_object() || !change.contains("before") || !change.contains("after")) return false;
  const nlohmann::json& before = change["before"];
  if (locker == Locker::mate) {
    // A key missing from the record reads as "", which differs from what gsettings prints, so
    // nothing is restored.
    if (gsettingsGet("mode") != change["after"].value("mode", "") ||
        gsettingsGet("themes") != change["after"].value("themes", ""))
      return false;
    // The fallbacks serve only a record without that key; @as [] is GVariant text for an empty
    // list of strings.
    gsettingsSet("themes", before.value("themes", "@as []"));
    gsettingsSet("mode", before.value("mode", "'blank-only'"));
    return true;
  }
  if (locker == Locker::xfce) {
    // A property absent both then and now is null on both sides and counts as unchanged.
    if (xfconfGet(kXfceMode) != change["after"]["mode"] ||
        xfconfGet(kXfceThemes) != change["after"]["themes"])
      return false;
    // A null here makes xfconfPut only reset the property, so one that was absent before is absent
    // again.
    xfconfPut(kXfceThemes, before["themes"], "string");
    xfconfPut(kXfceMode, before["mode"], "int");
    return true;
  }
  return false;
}

}  // namespace showtool
