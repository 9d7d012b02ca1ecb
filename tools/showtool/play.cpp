// showtool play SHOW [OPTION ...]: the show full screen, for idle tools that run a program
// when the session has been idle (swayidle and the like) on X11 and on Wayland.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "Command.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;

const char kHelp[] =
    "usage: showtool play SHOW [OPTION ...]\n"
    "\n"
    "Plays SHOW full screen (the player's /s) until a key, a click or a mouse move ends it\n"
    "(as the show's exit options say), on X11 or on Wayland. SHOW is a show showtool made,\n"
    "or the photo show /usr/libexec/xscreensaver/showplayer-photos. The options are the\n"
    "player's, for this run only (--seconds 8, --order random, --mute ...: showplayer(1)).\n"
    "For swayidle:\n"
    "  swayidle -w timeout 300 'showtool play ~/photos.show'\n";

int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.empty() || args[0].empty() || args[0][0] == '-') {
    std::fputs(kHelp, stderr);
    return 2;
  }
  std::error_code ec;
  if (!fs::is_regular_file(args[0], ec)) {
    std::fprintf(stderr, "showtool play: %s is not a show file\n", args[0].c_str());
    return 1;
  }
  const fs::path player = defaultPlayer();
  // The player reads the show from the file it is told; the show is never run itself.
  std::vector<std::string> argv = {player.string(), "/s", "--show", args[0]};
  argv.insert(argv.end(), args.begin() + 1, args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  ::execv(raw[0], raw.data());
  std::fprintf(stderr, "showtool play: cannot run the player %s: %s\n", player.c_str(), std::strerror(errno));
  return 1;
}

ShowtoolCommand play("play", "play a show full screen (for idle tools such as swayidle)", run);

}  // namespace
}  // namespace showtool
