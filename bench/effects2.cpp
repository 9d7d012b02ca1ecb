// Speed of the shaped, random, zoom and fade effects (EffectId 71-116) as the player runs
// them: the real engine (worker thread, presentations through the main loop) on a headless
// screen, the step count of speed 4 on a 1920-wide window (480) and no frame pacing.
//
// The figure to compare is x_memcpy: the median cost of one frame (worker and presentation,
// from one frame's end to the next) over a memcpy of one frame of the same size, measured
// just before each run. Both are processor time of this process, not wall time: the
// machines are shared and often loaded far beyond their cores, and a frame of a few
// milliseconds is then preempted more often than not. ms_frame is that median in
// milliseconds, frames the number of frames of one run.
//
//   build/<dir>/bench/bench_effects2 --benchmark_filter=1920x1080
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/RealClock.h"
#include "transitions/EffectTable.h"
#include "transitions/TransitionEngine.h"

using namespace show;

namespace {

// Processor time of the whole process (the worker and the main loop), milliseconds.
double ProcessMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Median of a few memcpy calls of one frame between two warm buffers, in milliseconds.
double MemcpyMs(std::size_t bytes) {
  static std::vector<unsigned char> a, b;
  a.resize(bytes, 1);
  b.resize(bytes, 2);
  std::vector<double> t;
  for (int k = 0; k < 15; ++k) {
    const double t0 = ProcessMs();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    t.push_back(ProcessMs() - t0);
  }
  return Median(t);
}

// Two different opaque pictures with some texture, so no effect meets only equal pixels.
Bitmap32 Picture(int w, int h, int seed) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    Pixel* row = b.scanLine(y);
    for (int x = 0; x < w; ++x) row[x] = rgb(unsigned(x * 3 + seed * 50), unsigned(y * 5 + seed), unsigned(x ^ y));
  }
  return b;
}

struct Rig {
  HeadlessMainLoop loop;
  RealClock clock;
  TransitionEngine engine{loop, clock};
};

void BM_Effect(benchmark::State& state, int effectId, int w, int h) {
  static Rig rig;
  const Bitmap32 oldPic = Picture(w, h, 0), newPic = Picture(w, h, 1);
  HeadlessSurface surface(w, h);
  std::vector<double> frameMs, copyMs;
  int frames = 0;
  // One run first, so that the engine's three images and the surface are warm.
  for (int warm = 0; warm < 1; ++warm) {
    surface.bitmap().assign(oldPic);
    rig.engine.RunTransition(surface, newPic, effectId, 0, 480);
    rig.engine.WaitIdle();
  }
  for (auto _ : state) {
    copyMs.push_back(MemcpyMs(std::size_t(w) * h * 4));
    surface.bitmap().assign(oldPic);
    double last = ProcessMs();
    surface.startRecording(false, [&](int, const Bitmap32&, const std::vector<Rect>&) {
      const double now = ProcessMs();
      frameMs.push_back(now - last);
      last = now;
    });
    rig.engine.RunTransition(surface, newPic, effectId, 0, 480);
    rig.engine.WaitIdle();
    surface.stopRecording();
    frames = rig.engine.LastFrameCount();
  }
  const double perFrame = Median(frameMs), copy = Median(copyMs);
  state.counters["ms_frame"] = perFrame;
  state.counters["memcpy_ms"] = copy;
  state.counters["x_memcpy"] = copy > 0 ? perFrame / copy : 0;
  state.counters["frames"] = frames;
}

std::string Underscored(std::string s) {
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

const int kRegistered = [] {
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}})
    for (const EffectInfo& e : NamedEffects()) {
      if (e.id < 71) continue;
      const std::string name = "BM_Effect/" + std::to_string(w) + "x" + std::to_string(h) + "/" +
                               std::to_string(e.id) + "_" + Underscored(e.name);
      benchmark::RegisterBenchmark(name.c_str(), BM_Effect, e.id, w, h)
          ->Iterations(w > 2000 ? 1 : 3)
          ->Unit(benchmark::kMillisecond);
    }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
