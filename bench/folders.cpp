// The followed folders with a library of 100,000 photos (1,000 folders of 100, held in
// memory so the figures are the index's own, not the disk's):
//   BM_ColdWalk        start to the first photo (first_photo_ms) and to the end of the
//                      walk, no kept index
//   BM_WarmStart       start to the first photo from the kept index (first_photo_ms), to
//                      the end of the check of every folder's time (check_ms, goal: at most
//                      1 s), and how long start() itself holds the main thread (start_us)
//   BM_KeptIndexSize   bytes of the kept index per photo, the photo's path aside (goal:
//                      at most 150)
//   BM_Next            one next() on the main thread while the worker idles
// Run: build/release/bench/bench_folders (configure with -DSHOW_BENCH=ON).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "player/FollowedFolders.h"
#include "tests/support/MemoryFolders.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kFolders = 1000;
constexpr int kPerFolder = 100;
constexpr int kPhotos = kFolders * kPerFolder;

std::string photoPath(int folder, int i) {
  return "/photos/" + std::to_string(2000 + folder % 25) + "/Album " + std::to_string(folder) + "/IMG_" +
         std::to_string(100000 + folder * kPerFolder + i) + ".jpg";
}

show::MemoryFolders& library() {
  static show::MemoryFolders* folders = [] {
    auto* f = new show::MemoryFolders;
    for (int d = 0; d < kFolders; ++d)
      for (int i = 0; i < kPerFolder; ++i) f->addFile(photoPath(d, i));
    return f;
  }();
  return *folders;
}

fs::path cacheFolder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("bench_folders_" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit(
        [] { fs::remove_all(fs::temp_directory_path() / ("bench_folders_" + std::to_string(::getpid()))); });
    return d;
  }();
  return dir;
}

show::FollowOptions options(bool kept) {
  show::FollowOptions o;
  o.folders = {"/photos"};
  o.displayOrder = 2;
  o.showTitle = "bench";
  if (kept) o.cacheFolder = cacheFolder();
  return o;
}

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void firstPhotoAndSettle(benchmark::State& state, bool kept) {
  double firstMs = 0, settleMs = 0, startUs = 0;
  for (auto _ : state) {
    auto source = show::followFoldersTimed(library(), options(kept), 1, {});
    const auto t0 = Clock::now();
    source->start();
    startUs += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    while (!source->next()) {
    }
    firstMs += msSince(t0);
    if (!source->waitUntilSettled(std::chrono::minutes(5))) state.SkipWithError("never settled");
    settleMs += msSince(t0);
    if (source->count() != std::size_t(kPhotos)) state.SkipWithError("photos missing");
    state.PauseTiming();
    source.reset();  // keeps the index for the next round
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["first_photo_ms"] = firstMs / n;
  state.counters[kept ? "check_ms" : "walk_ms"] = settleMs / n;
  state.counters["start_us"] = startUs / n;
}

void BM_ColdWalk(benchmark::State& state) {
  firstPhotoAndSettle(state, false);
}
BENCHMARK(BM_ColdWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WarmStart(benchmark::State& state) {
  {
    // One walk that keeps the index.
    auto source = show::followFoldersTimed(library(), options(true), 1, {});
    source->start();
    (void)source->waitUntilSettled(std::chrono::minutes(5));
  }
  firstPhotoAndSettle(state, true);
}
BENCHMARK(BM_WarmStart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeptIndexSize(benchmark::State& state) {
  std::uintmax_t bytes = 0, pathBytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& e : fs::directory_iterator(cacheFolder()))
      if (e.path().extension() == ".index") bytes = e.file_size();
  }
  for (int d = 0; d < kFolders; ++d)
    for (int i = 0; i < kPerFolder; ++i) pathBytes += photoPath(d, i).size() - std::string("/photos/").size();
  state.counters["bytes_per_photo"] = double(bytes) / kPhotos;
  state.counters["path_bytes_per_photo"] = double(pathBytes) / kPhotos;
  state.counters["bytes_per_photo_beyond_path"] = double(bytes - pathBytes) / kPhotos;
}
BENCHMARK(BM_KeptIndexSize)->Iterations(1);

void BM_Next(benchmark::State& state) {
  auto source = show::followFoldersTimed(library(), options(false), 1, {});
  source->start();
  (void)source->waitUntilSettled(std::chrono::minutes(5));
  for (auto _ : state) benchmark::DoNotOptimize(source->next());
}
BENCHMARK(BM_Next);

}  // namespace

BENCHMARK_MAIN();
