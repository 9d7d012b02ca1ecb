// libFuzzer target: the headless player running a fuzzed show package for a few simulated
// slides: the timers, captions (drawn with the real text renderer), masks, the effect list,
// the background and the melody playlist come from the input; media "play" as data on the
// virtual clock. The player reads its show from a file and extracts items into its private
// temporary folder by design, so both live in a folder on tmpfs (/dev/shm) when there is
// one: the only I/O left per input is a few small writes and reads in memory.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/headless/HeadlessPlayer.h"
#include "platform/PictureReader.h"
#include "platform/qt/QtRuntime.h"
#include "platform/qt/QtTextRenderer.h"

namespace {

namespace fs = std::filesystem;

// Slides and simulated time per input: enough for the first item, a transition and the
// timer's re-arming with per-item times, without letting one input run for long.
constexpr int kSlides = 4;
constexpr std::int64_t kSimulatedMs = 120'000;

fs::path gFolder;

void removeFolder() {
  std::error_code ec;
  if (!gFolder.empty()) fs::remove_all(gFolder, ec);
}

// One folder per process, named after it; a run that crashed cannot remove its own, so
// each start removes those whose process is gone.
fs::path makeFolder() {
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                            ? fs::path("/dev/shm")
                            : fs::temp_directory_path();
  const std::string prefix = "show-fuzz-player-";
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
  }
  const fs::path folder = base / (prefix + std::to_string(::getpid()));
  fs::remove_all(folder, ec);
  if (!fs::create_directory(folder, ec) || ::chmod(folder.c_str(), 0700) != 0) {
    std::perror(folder.c_str());
    std::abort();
  }
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  show::ensureQtGui();
  gFolder = makeFolder();
  std::atexit(removeFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static show::QtTextRenderer text;
  const fs::path show = gFolder / "show.scr";
  const fs::path temp = gFolder / "tmp";
  if (std::FILE* f = std::fopen(show.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::error_code ec;
  fs::create_directory(temp, ec);
  {
    show::HeadlessPlayerOptions o;
    o.width = 64;
    o.height = 48;
    o.monitors = size % 2 ? 2 : 1;  // the mirror display too, for half of the inputs
    o.mediaMs = 3000;
    o.tempFolder = temp;
    o.cacheBudget = 4 << 20;
    show::HeadlessPlayer player(
        o, text, [](const std::string& path, show::PictureSize max) { return show::readPicture(path, max); });
    int slides = 0;
    player.window().onSlideShown = [&] { ++slides; };
    if (player.load(show)) {
      player.start();
      player.runUntil(kSimulatedMs, [&] { return slides >= kSlides; });
    }
  }
  // The desktop program removes its private folder when it ends, not the player; here
  // every input starts from an empty one.
  fs::remove_all(temp, ec);
  return 0;
}
