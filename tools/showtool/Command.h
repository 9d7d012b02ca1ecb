// showtool's subcommands. Each lives in its own file and registers itself with a static
// ShowtoolCommand object, so adding a command touches no shared file.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/showkit/PanZoomDefault.h"
#include "tools/showkit/Progress.h"
#include "tools/showkit/Words.h"

namespace show {
class PackageWriter;
class SettingsStore;
class TextRenderer;
}  // namespace show

namespace showtool {

using Args = std::vector<std::string>;  // the arguments after the subcommand's name

struct CommandInfo {
  std::string name;
  std::string summary;                  // one line for `showtool --help`
  std::function<int(const Args&)> run;  // returns the process exit status
};

std::vector<CommandInfo>& commands();

struct ShowtoolCommand {
  ShowtoolCommand(std::string name, std::string summary, std::function<int(const Args&)> run) {
    commands().push_back({std::move(name), std::move(summary), std::move(run)});
  }
};

// Where this system's player keeps a user's options for a show (the settings folder on
// Linux, the registry on Windows), or null when there is none (no home folder); each
// system's install file provides it.
std::unique_ptr<show::SettingsStore> userSettingsStore();

// Stores PanZoom 1 for the show `title` in userSettingsStore() unless the user chose already
// (storePanZoomDefault), and says so, or warns under `command`'s name when it cannot be
// stored. The outcome, or nothing on that failure.
std::optional<PanZoomDefault> movePicturesByDefault(const char* command, const std::string& title);

// True when args holds -h or --help.
bool wantsHelp(const Args& args);

// A whole decimal integer, nothing before or after it.
bool parseInt(const std::string& s, int& out);
bool parseInt(const std::string& s, long long& out);
// "WxH" (or "WXH") with both sides in 1..16384.
bool parseSize(const std::string& s, int& w, int& h);

// A name (UTF-8) as the user would type it back on the command line: in double quotes
// when it holds a space or a character the shell would take for itself.
std::string typed(const std::string& name);

// Runs the command args[0] names with the rest; the process exit status.
int runShowtool(const std::vector<std::string>& args);

// What differs between the Linux and the Windows tool (main.cpp, windows/WinEntry.cpp):

// The player a show is built on when --player is not given. Linux: the saver the build puts
// beside showtool, lib/showplayer/saver in an installed layout (showtool in bin/), or one
// folder up. Windows: the saver.scr beside showtool.exe.
std::filesystem::path defaultPlayer();
// How a progress line may be drawn on standard error (only on a console or terminal, and
// with escape sequences only where they are taken).
ProgressStyle stderrProgressStyle();
// The file name ending a show is run by: ".show" on Linux, ".scr" on Windows.
const char* showExtension();
// What to do about a picture the player cannot read ("" when there is no advice): on
// Windows, the extension that reads phone formats, or packing on Linux.
std::string pictureAdvice(const std::filesystem::path& picture);
// The paragraph of `pack --help` on HEIC, AVIF, JPEG XL and WebP pictures: what this tool
// does with them (lines of at most 88 characters, each ending in a newline).
std::string phoneFormatsHelp();
// Why `path` cannot be used here ("" when it can): on Windows, a path past the 260
// characters that the system's file functions take.
std::string pathProblem(const std::filesystem::path& path);

// The text renderer the photo show's card is painted with (Qt on Linux, GDI on Windows).
std::unique_ptr<show::TextRenderer> cardTextRenderer();

// Where `showtool photos` writes the photo show when no -o is given: photos.show in the
// current folder on Linux, Photos.scr beside showtool.exe on Windows.
std::filesystem::path defaultPhotoShow();

// Writes the show (the player followed by writer's package) and prints what it holds, for
// `pack` and `demo`. Returns the exit status: 1, with the reason on stderr, when it fails.
// `written` runs once the writing is over, before anything is printed.
int writeShow(const char* command, const show::PackageWriter& writer, const std::filesystem::path& output,
              const std::filesystem::path& player, const std::function<void()>& written = {});

}  // namespace showtool
