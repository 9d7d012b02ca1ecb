// Blob extraction against plain zlib: extracting a 100 MB compressed block from a show file
// to a temporary file, next to zlib's own one-call inflate of the same stream into a warm
// buffer, in the same run. The "ratio" counter of BM_ExtractVsPlainInflate (process CPU
// time) must stay at or below 1.25. BM_BombRefused runs first, so its peak_rss_mb is the
// process's peak while a 1 GiB zlib bomb is refused (goal: under 64 MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "package/Blob.h"
#include "package/PackageWriter.h"
#include "platform/TempFolder.h"
#include "tests/package/ZeroBomb.h"

namespace {

namespace fs = std::filesystem;
constexpr int64_t kFullSize = 100'000'000;
constexpr int64_t kPrefix = 4096;  // stands in for the player program

double peakRssMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

fs::path folder() {
  return show::getTempFolder().value();
}

void writeSource(const fs::path& path, const std::string& blob) {
  FILE* f = std::fopen(path.c_str(), "wb");
  const std::string prefix(kPrefix, 'P');
  std::fwrite(prefix.data(), 1, prefix.size(), f);
  std::fwrite(blob.data(), 1, blob.size(), f);
  std::fclose(f);
}

// Picture-like data: runs of noise and of flat colour, compressed at level 6 as pack does.
struct Sample {
  fs::path source;
  std::string stream;
};

const Sample& Data() {
  static const Sample s = [] {
    std::string data(static_cast<size_t>(kFullSize), '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < data.size();) {
      const size_t run = 64 + (x >> 8) % 4096;
      const bool noisy = (x >> 4) & 1;
      for (size_t k = 0; k < run && i < data.size(); ++k, ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = noisy ? static_cast<char>(x >> 24) : static_cast<char>(i / 4096);
      }
    }
    Sample out;
    out.stream = show::Compress(data, 6).value();
    out.source = folder() / "bench-source.scr";
    writeSource(out.source, out.stream);
    return out;
  }();
  return s;
}

void BM_BombRefused(benchmark::State& state) {
  const std::string bomb = show::test::zeroBombStream(int64_t{1} << 30);
  const fs::path source = folder() / "bench-bomb.scr";
  writeSource(source, bomb);
  const fs::path dest = folder() / "SSIMG.bmp";
  const auto stored = static_cast<int64_t>(bomb.size());
  bool refused = true;
  for (auto _ : state) {
    // Declared honestly as a gigabyte: over the cap, refused before inflating anything.
    refused &= !show::extractBlob(source, dest, true, kPrefix, stored, int64_t{1} << 30).ok();
    // Declared as a megabyte: cut there.
    refused &= show::extractBlob(source, dest, true, kPrefix, stored, 1 << 20).ok() &&
               fs::file_size(dest) == (1u << 20);
  }
  if (!refused) state.SkipWithError("the bomb was not refused");
  state.counters["peak_rss_mb"] = peakRssMb();
  state.counters["bomb_bytes"] = static_cast<double>(bomb.size());
}
BENCHMARK(BM_BombRefused)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainInflate(benchmark::State& state) {
  const Sample& s = Data();
  std::vector<unsigned char> out(static_cast<size_t>(kFullSize));
  for (auto _ : state) {
    uLongf n = static_cast<uLongf>(out.size());
    uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(s.stream.data()),
               static_cast<uLong>(s.stream.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kFullSize);
}
BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExtractBlob(benchmark::State& state) {
  const Sample& s = Data();
  const fs::path dest = folder() / "SSIMG.bin";
  for (auto _ : state) {
    if (!show::extractBlob(s.source, dest, true, kPrefix, static_cast<int64_t>(s.stream.size()), kFullSize))
      state.SkipWithError("extraction failed");
  }
  state.SetBytesProcessed(state.iterations() * kFullSize);
}
BENCHMARK(BM_ExtractBlob)->Unit(benchmark::kMillisecond)->Iterations(5);

// Process CPU time (user and system, so the extraction's file reads and writes count):
// the shared machines run many jobs at once, which makes wall-clock ratios meaningless.
double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Both, alternating in each iteration, so machine noise hits them alike; reports the
// ratio of the medians in CPU time ("ratio") and in wall time ("wall_ratio").
void BM_ExtractVsPlainInflate(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const Sample& s = Data();
  const fs::path dest = folder() / "SSIMG.bin";
  std::vector<unsigned char> out(static_cast<size_t>(kFullSize));
  std::vector<double> plain, extract, plainCpu, extractCpu;
  for (auto _ : state) {
    const double c0 = cpuMs();
    auto t0 = Clock::now();
    uLongf n = static_cast<uLongf>(out.size());
    uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(s.stream.data()),
               static_cast<uLong>(s.stream.size()));
    benchmark::DoNotOptimize(out.data());
    auto t1 = Clock::now();
    const double c1 = cpuMs();
    if (!show::extractBlob(s.source, dest, true, kPrefix, static_cast<int64_t>(s.stream.size()), kFullSize))
      state.SkipWithError("extraction failed");
    auto t2 = Clock::now();
    const double c2 = cpuMs();
    plainCpu.push_back(c1 - c0);
    extractCpu.push_back(c2 - c1);
    plain.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    extract.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["plain_cpu_ms"] = median(plainCpu);
  state.counters["extract_cpu_ms"] = median(extractCpu);
  state.counters["ratio"] = median(extractCpu) / median(plainCpu);
  state.counters["wall_ratio"] = median(extract) / median(plain);
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ExtractVsPlainInflate)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
