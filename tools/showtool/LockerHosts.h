// The screen lockers besides xscreensaver that can run a show: mate-screensaver and
// xfce4-screensaver list a per-user desktop entry; the one that runs a saver keeps the
// choice in gsettings (MATE) or xfconf (Xfce). What install changed there is kept in the
// show's record, so that uninstall puts back exactly what it found.
// Every program is run with an argument list, never through a shell.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace showtool {

// The player lockers may run: it lies in the folder they run savers from (the package
// links it to the bare player), and plays a user's show named with --show.
inline constexpr char kLockerPlayer[] = "/usr/libexec/xscreensaver/showplayer";

struct CommandOutput {
  int status = -1;  // the exit status; -1 when the program could not run or was stopped
  std::string out;  // what it wrote on its standard output
};

// Runs `argv` (argv[0] found on PATH) with standard error discarded; stopped after
// `timeoutMs`, so a program that hangs cannot hang the tool.
CommandOutput runCommand(const std::vector<std::string>& argv, int timeoutMs = 10000);

// The desktop entry of the installed show `slug`, and its id in the lockers' settings.
std::filesystem::path lockerEntryFile(const std::string& slug);
std::string lockerThemeId(const std::string& slug);

// The lockers a selection can go to.
enum class Locker { xscreensaver, mate, xfce };
std::optional<Locker> lockerNamed(const std::string& name);
const char* lockerName(Locker locker);

// The lockers running in this session (found by their names on the session bus).
std::vector<Locker> runningLockers();

// Makes the show `themeId` the one saver of `locker` (mate or xfce). The values found before
// and those written, for restoreLocker; throws with the reason when the locker's settings
// cannot be read or written.
nlohmann::json selectInLocker(Locker locker, const std::string& themeId);

// Puts back what selectInLocker found, unless the user has chosen another saver since.
// True when it restored them.
bool restoreLocker(Locker locker, const nlohmann::json& change);

}  // namespace showtool
