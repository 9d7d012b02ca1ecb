// The player's costs at 1080p:
//  - BM_ComposeCachedSlide: one slide from a picture already in the cache, through the real
//    LoadImage path (background, placement, bilinear scaling, caption with box and shadow,
//    plain copy to the screen), with and without a mask; goal <= 10 ms. BM_Memcpy1080p is
//    the yardstick of the same run.
//  - BM_FirstScreenSplit: the start of a show up to its first screen, split into the
//    package read (ReadData), the first decode and the composition.
//  - BM_SlideChange: the slide change on the main thread (onSlideTimer) for 12- and 24-megapixel
//    JPEGs at 1080p and 4K, with the next slide made ahead (1) or made at the change (0);
//    goal with read-ahead <= 9 ms (one frame). Between changes the worker is given the time a
//    slide shows (its wait is not counted); no picture stays cached, so every change has a
//    new picture to decode. "ready_ms": from the change until the next slide is made (the
//    transition and, with read-ahead, the worker's decode and composition).
//  - BM_Render300CameraPictures: 300 slides of 300 different 12-megapixel JPEGs; reports the
//    process's peak memory (goal < 1.5 GiB). Run it alone, since peak memory is per process:
//      build/<dir>/bench/bench_player --benchmark_filter=Render300
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "graphics/BmpWriter.h"
#include "package/PackageWriter.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "platform/SystemMemory.h"
#include "app/headless/HeadlessPlayer.h"
#include "platform/qt/QtRuntime.h"
#include "platform/qt/QtTextRenderer.h"

namespace {

using namespace show;
namespace fs = std::filesystem;

// Never destroyed: the exit handler that removes it runs after static destructors.
const fs::path& scratchDir() {
  static const fs::path* dir = [] {
    auto* d = new fs::path(fs::temp_directory_path() / ("bench_player_" + std::to_string(getpid())));
    fs::create_directories(*d / "tmp");
    std::atexit([] { fs::remove_all(scratchDir()); });
    return d;
  }();
  return *dir;
}

// Processor time of the whole process (the machines are shared: wall time says little).
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Photo-like content (smooth light and a fine grain) so JPEG sizes and decode times are
// those of a camera picture.
Bitmap32 photo(int w, int h, int variant) {
  Bitmap32 b(w, h);
  std::uint32_t seed = 12345u + std::uint32_t(variant);
  for (int y = 0; y < h; ++y) {
    Pixel* row = b.scanLine(y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 28) - 8;
      const double s = std::sin(x * 0.004 + variant) * std::cos(y * 0.006);
      auto c = [](int v) { return unsigned(v < 0 ? 0 : v > 255 ? 255 : v); };
      row[x] = rgb(c(int(128 + 100 * s) + grain), c(int(90 + 60 * std::cos(x * 0.01)) + grain),
                   c(int(160 - 90 * s) + grain));
    }
  }
  return b;
}

std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string jpegOf(const Bitmap32& b, const std::string& name) {
  const fs::path p = scratchDir() / name;
  if (!writePicture(b, p.string(), 90).ok()) std::abort();
  return fileBytes(p);
}

fs::path writeShow(const PackageWriter& w, const std::string& name) {
  const fs::path player = scratchDir() / "player";
  std::ofstream(player) << "player";
  const fs::path show = scratchDir() / name;
  if (!w.write(show, player).ok()) std::abort();
  return show;
}

PackageWriter::Item captioned(std::string data, const char* ext) {
  PackageWriter::Item item;
  item.Data = std::move(data);
  item.Compress = false;
  item.Record.Ext = ext;
  item.Record.CaptionText = "Evening light over the hills\r\nsecond line of the caption";
  item.Record.CaptionFont = "DejaVu Sans";
  item.Record.CaptionSize = 18;
  item.Record.CaptionStyle = 2;
  item.Record.CaptionPosition = 5;
  item.Record.CaptionMargin = 20;
  item.Record.CaptionColor = 0x00FFFFFF;
  item.Record.CaptionBackColor = 0x00402010;
  item.Record.CaptionAntialias = 1;
  item.Record.CaptionShadow = 1;
  return item;
}

HeadlessPlayerOptions hd() {
  HeadlessPlayerOptions o;
  o.width = 1920;
  o.height = 1080;
  o.seed = 1;
  o.tempFolder = scratchDir() / "tmp";
  o.cacheBudget = PictureCache::defaultBudget(physicalMemoryBytes());
  return o;
}

PictureDecoder decoder() {
  return [](const std::string& path, PictureSize max) { return readPicture(path, max); };
}

// As the player's: the read-ahead worker decodes into pictures the cache let go.
PictureDecoderInto decoderInto() {
  return
      [](const std::string& path, PictureSize max, Bitmap32& out) { return readPictureInto(path, out, max); };
}

void BM_Memcpy1080p(benchmark::State& state) {
  Bitmap32 a(1920, 1080, kWhite), b(1920, 1080, kBlack);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.byteSize());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy1080p)->Unit(benchmark::kMillisecond);

// Arg 0: without mask; 1: with a mask of another size.
void BM_ComposeCachedSlide(benchmark::State& state) {
  ensureQtGui();
  static const std::string jpeg = jpegOf(photo(4000, 3000, 1), "compose.jpg");
  PackageWriter w;
  w.Header.Seconds = 5;
  w.Header.Stretch = 0;
  w.Header.GradientStyle = 3;
  w.Header.BackColor = 0x00402010;
  w.Header.BackColor2 = 0x00C08040;
  w.Texts[0] = "bench";
  w.Items.push_back(captioned(jpeg, ".jpg"));
  if (state.range(0)) {
    w.Items[0].Record.MaskIndex = 0;
    Bitmap32 mask(300, 200, kBlack);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        const double dx = (x - 150) / 150.0, dy = (y - 100) / 100.0;
        if (dx * dx + dy * dy < 1) mask.setPixel(x, y, kWhite);
      }
    const auto bmp = encodeBmp24(mask);
    w.Masks.push_back({0, std::string(bmp.begin(), bmp.end()), false});
  }
  const fs::path show = writeShow(w, "compose.scr");
  QtTextRenderer text;
  HeadlessPlayer p(hd(), text, decoder());
  if (!p.load(show)) state.SkipWithError("load failed");
  SlideShow& win = p.window();
  win.skipNextTransition = true;
  win.loadImage(0, false);  // decodes and caches (reduced for the screen)
  for (auto _ : state) {
    win.skipNextTransition = true;
    win.loadImage(0, false);
  }
  state.counters["cached_w"] = win.imageCache.use(0) ? win.imageCache.use(0)->width() : 0;
}
BENCHMARK(BM_ComposeCachedSlide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The start of the demo-like show: one 3200 x 1800 JPEG with a caption, background picture
// and gradient, read from a fresh package each time. Phases in processor time; read_ms
// includes the background (gradient and picture), compose_ms the first slide without its
// decode.
void BM_FirstScreenSplit(benchmark::State& state) {
  ensureQtGui();
  static const std::string jpeg = jpegOf(photo(3200, 1800, 2), "first.jpg");
  static const std::string bg = jpegOf(photo(640, 360, 3), "bg.jpg");
  PackageWriter w;
  w.Header.Seconds = 5;
  w.Header.GradientStyle = 3;
  w.Header.BackColor = 0x00402010;
  w.Header.BackColor2 = 0x00C08040;
  w.Header.BackgroundImageMode = 2;
  w.Background = bg;
  w.BackgroundExt = ".jpg";
  w.Texts[0] = "bench";
  w.Items.push_back(captioned(jpeg, ".jpg"));
  w.Items[0].Compress = true;
  const fs::path show = writeShow(w, "first.scr");
  QtTextRenderer text;
  double readMs = 0, decodeMs = 0, composeMs = 0;
  for (auto _ : state) {
    long decodes = 0;
    double decodeOnce = 0;
    HeadlessPlayer p(hd(), text, [&](const std::string& path, PictureSize max) {
      const double t0 = cpuMs();
      auto r = readPicture(path, max);
      decodeOnce += cpuMs() - t0;
      ++decodes;
      return r;
    });
    const double t0 = cpuMs();
    if (!p.load(show)) state.SkipWithError("load failed");
    const double t1 = cpuMs();
    const double bgDecode = decodeOnce;
    decodeOnce = 0;
    p.start();
    const double t2 = cpuMs();
    readMs += t1 - t0;
    decodeMs += decodeOnce;
    composeMs += t2 - t1 - decodeOnce;
    state.counters["bg_decode_ms"] = bgDecode;
    p.finish();
  }
  const double n = double(state.iterations());
  state.counters["read_ms"] = readMs / n;
  state.counters["decode_ms"] = decodeMs / n;
  state.counters["compose_ms"] = composeMs / n;
}
BENCHMARK(BM_FirstScreenSplit)->Unit(benchmark::kMillisecond)->Iterations(5);

// Two camera pictures of `megapixels` (12: 4000 x 3000, 24: 6000 x 4000, 48: 8064 x 6048, a
// phone's full mode), fitted to the screen; as JPEG, or as HEIC (heif-enc, from the JPEG).
const fs::path& cameraShow(int megapixels, bool heic = false) {
  static std::map<std::pair<int, bool>, fs::path> shows;
  auto& show = shows[{megapixels, heic}];
  if (!show.empty()) return show;
  const int w = megapixels == 48 ? 8064 : megapixels == 24 ? 6000 : 4000;
  const int h = megapixels == 48 ? 6048 : megapixels == 24 ? 4000 : 3000;
  PackageWriter pw;
  pw.Header.Seconds = 5;
  pw.Header.Stretch = 0;
  pw.Header.GradientStyle = 1;
  pw.Texts[0] = "bench";
  for (int k = 0; k < 2; ++k) {
    const std::string name = "camera" + std::to_string(megapixels) + "-" + std::to_string(k);
    PackageWriter::Item item;
    item.Data = jpegOf(photo(w, h, k), name + ".jpg");
    if (heic) {
      const fs::path jpeg = scratchDir() / (name + ".jpg"), out = scratchDir() / (name + ".heic");
      const std::string command =
          "heif-enc -q 60 -p preset=ultrafast -o '" + out.string() + "' '" + jpeg.string() + "' >/dev/null";
      if (std::system(command.c_str()) != 0) std::abort();
      item.Data = fileBytes(out);
    }
    item.Compress = false;
    item.Record.Ext = heic ? ".heic" : ".jpg";
    pw.Items.push_back(std::move(item));
  }
  show = writeShow(pw, "camera" + std::to_string(megapixels) + (heic ? "heic" : "") + ".scr");
  return show;
}

void BM_SlideChange(benchmark::State& state) {
  ensureQtGui();
  const fs::path& show = cameraShow(int(state.range(0)), state.range(3) != 0);
  HeadlessPlayerOptions o = hd();
  if (state.range(1) == 2160) {
    o.width = 3840;
    o.height = 2160;
  }
  o.cacheBudget = 1;
  QtTextRenderer text;
  HeadlessPlayer p(o, text, decoder(), decoderInto());
  if (!p.load(show)) {
    state.SkipWithError("load failed");
    return;
  }
  SlideShow& w = p.window();
  w.makeSlidesAhead = state.range(2) != 0;
  p.start();
  double worst = 0, readySeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.waitForReadAhead();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    w.onSlideTimer();
    worst = std::max(
        worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    p.runUntil(p.clock().elapsed());  // the transition's end
    w.waitForReadAhead();
    readySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst;
  state.counters["ready_ms"] = readySeconds * 1e3 / double(state.iterations());
  state.counters["made_ahead"] = double(w.slidesMadeAhead());
  p.finish();
}
// Args: megapixels, screen height (1080: 1920 x 1080, 2160: 3840 x 2160), read-ahead on,
// HEIC. The phone photos of 48 MP at 4K, JPEG and HEIC, beside 12 MP of the same format:
// the change on the main thread should cost the same.
BENCHMARK(BM_SlideChange)
    ->ArgsProduct({{12, 24}, {1080, 2160}, {0, 1}, {0}})
    ->Args({48, 2160, 1, 0})
    ->Args({12, 2160, 1, 1})
    ->Args({48, 2160, 1, 1})
    ->Iterations(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Render300CameraPictures(benchmark::State& state) {
  returnLargeBlocksToSystem();  // as showtool render and the Linux saver do
  ensureQtGui();
  // 300 items of one 12-megapixel JPEG: each item is decoded and cached on its own, as 300
  // different pictures would be; stored plain so the package is quick to build.
  const std::string jpeg = jpegOf(photo(4000, 3000, 4), "camera.jpg");
  PackageWriter w;
  w.Header.Seconds = 5;
  w.Header.Stretch = int(state.range(0));
  w.Header.GradientStyle = 1;
  w.Texts[0] = "bench";
  for (int k = 0; k < 300; ++k) {
    PackageWriter::Item item;
    item.Data = jpeg;
    item.Compress = false;
    item.Record.Ext = ".jpg";
    w.Items.push_back(std::move(item));
  }
  const fs::path show = writeShow(w, "camera.scr");
  w.Items.clear();
  w.Items.shrink_to_fit();
  // Building the package held it whole in memory; measure the show's run alone by
  // resetting the process's peak (Linux: "5" to clear_refs), read back from VmHWM.
  std::ofstream("/proc/self/clear_refs") << "5";
  QtTextRenderer text;
  for (auto _ : state) {
    HeadlessPlayer p(hd(), text, decoder(), decoderInto());
    long slides = 0;
    p.window().onSlideShown = [&] { ++slides; };
    if (!p.load(show)) state.SkipWithError("load failed");
    p.start();
    p.runUntil(300LL * 5000 - 1);
    state.counters["slides"] = double(slides);
    state.counters["cache_MiB"] = double(p.window().imageCache.bytes()) / (1 << 20);
    state.counters["evictions"] = double(p.window().imageCache.evictions());
    p.finish();
  }
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) state.counters["peak_rss_MiB"] = std::stod(line.substr(6)) / 1024.0;
  fs::remove(show);
}
// Arg: the size mode (0: fitted, decoded reduced; 2: native size, decoded whole).
BENCHMARK(BM_Render300CameraPictures)->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
