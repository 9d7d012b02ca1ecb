// libFuzzer target: the headless player running a fuzzed show package for a few simulated
// slides: the timers, captions (drawn with the real text renderer), masks, the effect list,
// the background and the melody playlist come from the input; media "play" as data on the
// virtual clock. The player reads its show from a file and extracts items into its private
// temporary folder by design, so both live in a folder on tmpfs (/dev/shm) when there is
// one: the only I/O left per input is a few small writes and reads in memory.
#include <stdlib.h>
#include <unistd.h>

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

fs::path makeFolder() {
  std::error_code ec;
  const std::string base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                               ? std::string("/dev/shm")
                               : fs::temp_directory_path().string();
  std::string name = base + "/show-fuzz-player-XXXXXX";
  if (!::mkdtemp(name.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return name;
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
    player.Window().OnSlideShown = [&] { ++slides; };
    if (player.Load(show)) {
      player.Start();
      player.RunUntil(kSimulatedMs, [&] { return slides >= kSlides; });
    }
  }
  // The desktop program removes its private folder when it ends, not the player; here
  // every input starts from an empty one.
  fs::remove_all(temp, ec);
  return 0;
}
