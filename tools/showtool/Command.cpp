/*
 * Runs the command line: the first argument is looked up in the shared command table, and the
 * matching command gets the remaining arguments and supplies the exit code. The table starts
 * empty, so commands must be added to it before runShowtool() is called. The other functions are
 * helpers for commands, to write a show and report it, store an option, or read numbers strictly.
 * Failures return 1 and wrong usage returns 2.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "Command.h"
#include "package/PackageWriter.h"
#include "platform/SettingsStore.h"
#include "tools/showkit/FolderShow.h"
#include "tools/showkit/Utf8Path.h"

namespace showtool {

std::vector<CommandInfo>& commands() {
  // Built on the first call, so code that runs during static initialisation can add to it whatever
  // the order of the source files.
  static std::vector<CommandInfo> all;
  return all;
}

int writeShow(const char* command, const show::PackageWriter& writer, const std::filesystem::path& output,
              const std::filesystem::path& player, const std::function<void()>& written) {
  const show::Status s = writer.write(output, player);
  // Called whether the write succeeded or failed, so cleanup done in it is not skipped on an
  // error.
  if (written) written();
  if (!s) {
    std::fprintf(stderr, "showtool %s: %s\n", command, s.error().c_str());
    return 1;
  }
  std::printf("%s: %s, %s, %s\n", output.string().c_str(),
              counted(writer.Items.size(), "item", "items").c_str(),
              counted(writer.Masks.size(), "mask", "masks").c_str(),
              counted(writer.Melodies.size(), "melody", "melodies").c_str());
  return 0;
}

std::optional<PanZoomDefault> movePicturesByDefault(const char* command, const std::string& title) {
  const std::unique_ptr<show::SettingsStore> store = userSettingsStore();
  auto stored = store ? storePanZoomDefault(*store, title)
                      : show::Result<PanZoomDefault>(show::fail("there is no folder for your options"));
  if (!stored) {
    std::fprintf(stderr, "showtool %s: warning: the pan and zoom option could not be stored: %s\n", command,
                 stored.error().c_str());
    // Only a warning: an empty result tells the caller that nothing was stored, and leaves it to
    // go on.
    return std::nullopt;
  }
  if (stored.value() != PanZoomDefault::AlreadyChosen)
    std::printf(
        "its pictures pan and zoom (turned on in the show's options; its options panel turns it off)\n");
  return stored.value();
}

std::string typed(const std::string& s) {
  if (s.find_first_of(" \t'\"&;()$`|<>*?") == std::string::npos) return s;
  return "\"" + s + "\"";
}

bool wantsHelp(const Args& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "-h" || a == "--help"; });
}

template <class T>
static bool parseWhole(const std::string& s, T& out) {
  // from_chars stops at the first character that does not fit, so "12x" is caught by p == end.
  // `out` already holds 12 by then; use it only after true.
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

bool parseInt(const std::string& s, int& out) {
  return parseWhole(s, out);
}
bool parseInt(const std::string& s, long long& out) {
  return parseWhole(s, out);
}

bool parseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find_first_of("xX");
  long long a = 0, b = 0;
  // "1920x1080" gives 1920 and 1080; "1920x" and "1x2x3" fail, as each part must be a whole
  // number. The range is checked before narrowing to int, and w and h change only on success.
  if (x == std::string::npos || !parseInt(s.substr(0, x), a) || !parseInt(s.substr(x + 1), b)) return false;
  if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
  w = int(a);
  h = int(b);
  return true;
}

static void usage(FILE* out) {
  std::fprintf(out, "usage: showtool COMMAND [ARGS...]   (showtool COMMAND --help for details)\n\n");
  // Sorts a copy, leaving the shared table in its own order.
  auto list = showtool::commands();
  std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.name < b.name; });
  for (const auto& c : list) std::fprintf(out, "  %-10s %s\n", c.name.c_str(), c.summary.c_str());
}

int runShowtool(const std::vector<std::string>& args) {
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    usage(args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  for (const auto& c : commands()) {
    if (c.name == args[0]) {
      try {
        return c.run(Args(args.begin() + 1, args.end()));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "showtool %s: %s\n", args[0].c_str(), e.what());
        return 1;
      }
    }
  }
  // A folder of pictures given by itself: the user wants a show of it. Nothing is written
  // under a name they did not choose; they are shown the line that makes it.
  std::error_code ec;
  // Reached only when no command has this name, so a command wins over a folder called the same.
  // With `ec`, a path that cannot be examined counts as no folder instead of throwing.
  if (const std::filesystem::path folder = pathFromUtf8(args[0]);
      !args[0].empty() && args[0][0] != '-' && std::filesystem::is_directory(folder, ec)) {
    const std::string show = folderTitle(folder) + showExtension();
    std::fprintf(stderr,
                 "showtool: %s is a folder. To make a show of its pictures, clips and melodies:\n\n"
                 "    showtool pack %s -o %s\n\n"
                 "(showtool pack --help tells the options; showtool --help lists every command)\n",
                 args[0].c_str(), typed(args[0]).c_str(), typed(show).c_str());
    return 2;
  }
  std::fprintf(stderr, "showtool: unknown command '%s'\n", args[0].c_str());
  usage(stderr);
  return 2;
}

}  // namespace showtool
