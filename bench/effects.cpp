// Cost of every transition effect per frame at 1920 x 1080 and 3840 x 2160, as a ratio to a
// memcpy of one frame of the same size measured in the same run (the machines are shared
// and noisy: compare ratios, not times). Each effect runs with 480 steps (what the player
// uses at speed 4 on a 1920-wide window) and FrameTime 0 on the headless surface, through
// the real worker thread and the real synchronous presentations; the engine and its images
// stay warm between runs.
//
//   bench_effects --benchmark_filter=1920x1080                    every effect at 1080p
//   bench_effects --benchmark_filter='1920x1080/0(0[1-9]|[1-6][0-9]|70)/'   EffectId 1..70
//   bench_effects --benchmark_filter=3840x2160/115/               one effect at 4K
//
// Counters: frames, frame_ms (median time of one frame, worker and presentations, over all
// frames of the repetitions), memcpy_ms (median of the memcpy reference), ratio =
// frame_ms / memcpy_ms. A markdown table of the same figures is printed at the end.
//
// The full-frame effects (103-116) draw in row bands on every core with the best kernels of
// the machine. To see what each part brings, in the same build:
//   SHOW_FRAME_THREADS=1 bench_effects ...        one thread draws every frame
//   SHOW_KERNELS=portable bench_effects ...       the portable (SSE2) kernels, not AVX2
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/PixelKernels.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/RealClock.h"
#include "transitions/EffectTable.h"
#include "transitions/TransitionEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSteps = 480, kRepetitions = 3;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Rig {
  const int width, height;
  show::HeadlessMainLoop loop;  // made on the benchmark's (main) thread
  show::RealClock clock;
  show::TransitionEngine engine{loop, clock};
  show::HeadlessSurface surface{width, height};
  show::Bitmap32 oldPic{width, height}, newPic{width, height};
  show::Bitmap32 copyA{width, height, 0xFF102030u}, copyB{width, height, 0xFF405060u};

  Rig(int width, int height) : width(width), height(height) {
    if (const char* threads = std::getenv("SHOW_FRAME_THREADS")) engine.setFrameThreads(std::atoi(threads));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        oldPic.setPixel(x, y, show::rgb(x & 255, y & 255, 40));
        newPic.setPixel(x, y, show::rgb(200, (x + y) & 255, x ^ y));
      }
  }

  // The reference: median of a few warm full-frame memcpys.
  double memcpyMs() {
    std::vector<double> t;
    for (int i = 0; i < 9; ++i) {
      const auto start = Clock::now();
      std::memcpy(copyB.data(), copyA.data(), copyA.byteSize());
      benchmark::ClobberMemory();
      t.push_back(ms(Clock::now() - start));
    }
    return median(t);
  }
};

// One rig per size, made when its first effect runs; only one size is alive at a time.
Rig& theRig(int width, int height) {
  static std::unique_ptr<Rig> rig;
  if (!rig || rig->width != width || rig->height != height) {
    rig.reset();
    rig = std::make_unique<Rig>(width, height);
  }
  return *rig;
}

struct Figures {
  std::string size, name;
  int frames = 0;
  double frameMs = 0, memcpyMs = 0;
};
std::map<std::pair<int, int>, Figures> g_results;  // by (width, EffectId)

void runEffect(benchmark::State& state, int id, int width, int height) {
  Rig& rig = theRig(width, height);
  std::vector<double> perFrame, reference;
  int frames = 0;
  for (auto _ : state) {
    rig.surface.bitmap().assign(rig.oldPic);
    reference.push_back(rig.memcpyMs());
    // Each frame is timed from the end of the previous one (the first from the start), and
    // the median taken like the reference's: on a shared machine a frame now and then loses
    // the processor to another program, which says nothing about the effect.
    Clock::time_point last = Clock::now();
    rig.surface.startRecording(false, [&](int, const show::Bitmap32&, const std::vector<show::Rect>&) {
      const Clock::time_point now = Clock::now();
      perFrame.push_back(ms(now - last));
      last = now;
    });
    rig.engine.runTransition(rig.surface, rig.newPic, id, 0, kSteps);
    rig.engine.waitIdle();
    rig.surface.stopRecording();
    frames = rig.engine.lastFrameCount();
  }
  Figures f{std::to_string(width) + "x" + std::to_string(height), show::kEffectTable[std::size_t(id)].name,
            frames, median(perFrame), median(reference)};
  state.counters["frames"] = f.frames;
  state.counters["frame_ms"] = f.frameMs;
  state.counters["memcpy_ms"] = f.memcpyMs;
  state.counters["ratio"] = f.memcpyMs > 0 ? f.frameMs / f.memcpyMs : 0;
  g_results[{width, id}] = f;
}

void registerAll() {
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}})
    for (const show::EffectInfo& e : show::namedEffects()) {
      std::string name = e.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      char label[160];
      std::snprintf(label, sizeof label, "effect/%dx%d/%03d/%s", w, h, e.id, name.c_str());
      benchmark::RegisterBenchmark(label, runEffect, e.id, w, h)
          ->Iterations(kRepetitions)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* kernels = std::getenv("SHOW_KERNELS"); kernels && std::string(kernels) == "portable")
    show::useKernelLevel(show::KernelLevel::Portable);
  const char* threads = std::getenv("SHOW_FRAME_THREADS");
  std::printf("kernels: %s, frame threads: %d\n",
              &show::pixelKernels() == show::avx2Kernels() ? "AVX2" : "portable",
              threads ? std::max(std::atoi(threads), 1) : show::BandPool::defaultThreads());
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_results.empty()) {
    std::printf(
        "\n| Size | EffectId | Name | Frames | ms/frame | memcpy ms | ratio "
        "|\n|---|---|---|---|---|---|---|\n");
    for (const auto& [key, f] : g_results)
      std::printf("| %s | %d | %s | %d | %.3f | %.3f | %.2f |\n", f.size.c_str(), key.second, f.name.c_str(),
                  f.frames, f.frameMs, f.memcpyMs, f.memcpyMs > 0 ? f.frameMs / f.memcpyMs : 0.0);
  }
  return 0;
}
