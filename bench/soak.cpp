// A long headless run at 1080p with one item in ten broken (garbage named .jpg, a picture
// cut short, zeros declared as a large picture, a clip of zeros): the memory after warm-up
// must stay flat and the temporary folder must end empty, whatever the broken items did.
//   build/<dir>/bench/bench_soak                  (100 and 1,000 slides, one run each)
// Reports peak_rss_MiB (the process's peak during that run), rss_MiB at its end, the
// broken items' loads and temp_files (entries left in the temporary folder: must be 0).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/headless/HeadlessPlayer.h"
#include "package/PackageWriter.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "platform/SystemMemory.h"
#include "platform/qt/QtRuntime.h"
#include "platform/qt/QtTextRenderer.h"
#include "player/PictureCache.h"

namespace {

using namespace show;
namespace fs = std::filesystem;

constexpr int kItems = 40;

const fs::path& scratchDir() {
  static const fs::path* dir = [] {
    auto* d = new fs::path(fs::temp_directory_path() / ("bench_soak_" + std::to_string(getpid())));
    fs::create_directories(*d / "tmp");
    std::atexit([] { fs::remove_all(scratchDir()); });
    return d;
  }();
  return *dir;
}

std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string jpegOf(int w, int h, int variant) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double s = std::sin(x * 0.01 + variant) * std::cos(y * 0.013);
      b.scanLine(y)[x] =
          rgb(unsigned(128 + 100 * s), unsigned((x + variant * 40) & 255), unsigned(128 - 90 * s));
    }
  const fs::path p = scratchDir() / "item.jpg";
  if (!writePicture(b, p.string(), 85).ok()) std::abort();
  return fileBytes(p);
}

// Item k: every tenth is broken, in one of four ways.
PackageWriter::Item itemFor(int k) {
  PackageWriter::Item item;
  item.Record.Ext = ".jpg";
  const std::string good = jpegOf(1200 + (k % 5) * 100, 800, k);
  if (k % 10 != 9) {
    item.Data = good;
    item.Compress = false;
    return item;
  }
  switch ((k / 10) % 4) {
    case 0:
      item.Data = std::string(200000, 'g');  // garbage
      break;
    case 1:
      item.Data = good.substr(0, good.size() / 3);  // cut short
      item.Compress = false;
      break;
    case 2:
      item.Data = std::string(std::size_t{64} << 20, '\0');  // zeros, stored compressed
      break;
    default:
      item.Record.Ext = ".mpg";  // a clip of zeros
      item.Data = std::string(std::size_t{8} << 20, '\0');
      break;
  }
  return item;
}

const fs::path& soakShow() {
  static const fs::path show = [] {
    PackageWriter w;
    w.Header.Seconds = 1;
    w.Header.EffectSpeed = 10;
    w.Header.Stretch = 0;
    w.Header.GradientStyle = 1;
    w.Header.Loop = true;
    w.Texts[0] = "soak";
    // No transition effects: on a busy machine their per-frame hand-offs between the threads
    // would make the run take hours, and memory and files are what is measured here.
    for (int k = 0; k < kItems; ++k) {
      PackageWriter::Item item = itemFor(k);
      item.Record.CaptionText = "Slide " + std::to_string(k);
      item.Record.CaptionSize = 18;
      w.Items.push_back(std::move(item));
    }
    const fs::path player = scratchDir() / "player";
    std::ofstream(player) << "player";
    const fs::path out = scratchDir() / "soak.scr";
    if (!w.write(out, player).ok()) std::abort();
    return out;
  }();
  return show;
}

double statusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
  return 0;
}

void BM_SoakBrokenItems(benchmark::State& state) {
  ensureQtGui();
  const fs::path& show = soakShow();
  QtTextRenderer text;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak of this run alone
    HeadlessPlayerOptions o;
    o.width = 1920;
    o.height = 1080;
    o.seed = 7;
    o.mediaMs = 1000;
    o.tempFolder = scratchDir() / "tmp";
    o.cacheBudget = PictureCache::defaultBudget(physicalMemoryBytes());
    long slides = 0, broken = 0;
    HeadlessPlayer p(o, text,
                     [](const std::string& path, PictureSize max) { return readPicture(path, max); });
    p.traceLine = [&](const std::string& line) {
      const auto at = line.find(" load ");
      if (at != std::string::npos && std::stoi(line.substr(at + 6)) % 10 == 9) ++broken;
    };
    p.window().onSlideShown = [&] { ++slides; };
    if (!p.load(show)) state.SkipWithError("load failed");
    p.start();
    const long target = state.range(0);
    p.runUntil(target * 4000, [&] { return slides >= target; });
    p.finish();
    state.counters["slides"] = double(slides);
    state.counters["broken_loads"] = double(broken);
    state.counters["peak_rss_MiB"] = statusMiB("VmHWM:");
    state.counters["rss_MiB"] = statusMiB("VmRSS:");
    long left = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(o.tempFolder)) ++left;
    state.counters["temp_files"] = double(left);
  }
}
BENCHMARK(BM_SoakBrokenItems)->Arg(20)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
