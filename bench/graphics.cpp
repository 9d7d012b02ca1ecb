// Graphics kernel speed against a memcpy of the same frame, measured in the same iterations
// (the machines are shared and noisy: compare the ratios, the "x_memcpy" counter, not the
// absolute times). All buffers are warm unless the name says
// cold: a fresh full-screen buffer costs tens of milliseconds of page faults by itself.
//
//   build/<dir>/bench/bench_graphics --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/AreaShrink.h"
#include "graphics/Bitmap32.h"
#include "graphics/Draw.h"
#include "graphics/PixelKernels.h"
#include "graphics/Region.h"
#include "player/Gradient.h"
#include "player/PanZoom.h"
#include "transitions/BandPool.h"

using namespace show;

namespace {

using Clock = std::chrono::steady_clock;

Bitmap32 noise(int w, int h, bool opaque) {
  Bitmap32 b(w, h);
  std::uint32_t s = 12345;
  Pixel* p = b.data();
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
    s = s * 1664525u + 1013904223u;
    p[i] = opaque ? (s | 0xFF000000u) : s;
  }
  return b;
}

double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Every iteration first copies one w x h frame with memcpy between two warm buffers of its
// own, then runs body; both are timed in this thread's CPU time, so other processes on the
// machine change neither figure much. Reports body's wall time as the iteration time and
// the counters cpu_ms (body), memcpy_ms and x_memcpy (their ratio, the figure to compare).
template <class Body>
void runAgainstMemcpy(benchmark::State& state, int w, int h, Body&& body) {
  const std::size_t bytes = std::size_t(w) * h * 4;
  std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
  double bodyCpu = 0, copyCpu = 0, bodyWall = 0, copyWall = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    const auto w0 = Clock::now();
    const double c0 = threadSeconds();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    const double c1 = threadSeconds();
    const auto t0 = Clock::now();
    body();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    const double c2 = threadSeconds();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    copyWall += std::chrono::duration<double>(t0 - w0).count();
    bodyWall += std::chrono::duration<double>(t1 - t0).count();
    copyCpu += c1 - c0;
    bodyCpu += c2 - c1;
    ++n;
  }
  if (n == 0) return;
  state.counters["cpu_ms"] = bodyCpu / double(n) * 1e3;
  state.counters["memcpy_ms"] = copyCpu / double(n) * 1e3;
  state.counters["x_memcpy"] = bodyCpu / copyCpu;
  // Wall time against wall time: the figure for a body that shares its work with other
  // threads, whose CPU time this thread's clock does not see.
  state.counters["x_memcpy_wall"] = bodyWall / copyWall;
}

int widthOf(const benchmark::State& s) {
  return int(s.range(0));
}
int heightOf(const benchmark::State& s) {
  return int(s.range(1));
}

void BM_Memcpy(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  Bitmap32 src = noise(w, h, true), dst(w, h, 0);
  runAgainstMemcpy(state, w, h, [&] {
    std::memcpy(dst.data(), src.data(), src.byteSize());
    benchmark::DoNotOptimize(dst.data());
  });
}

void BM_OpaqueCopy(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  Bitmap32 src = noise(w, h, true), dst(w, h, 0);
  runAgainstMemcpy(state, w, h, [&] { draw(dst, 0, 0, src); });
}

void BM_BlendMasterAlpha(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  Bitmap32 src = noise(w, h, true), dst = noise(w, h, true);
  unsigned a = 1;
  runAgainstMemcpy(state, w, h, [&] {
    blendDraw(dst, 0, 0, src, a);
    a = a % 254 + 1;
  });
}

// A source with translucent pixels takes the per-pixel path (the mask composition).
void BM_BlendPerPixelAlpha(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  Bitmap32 src = noise(w, h, false), dst = noise(w, h, true);
  runAgainstMemcpy(state, w, h, [&] { blendDraw(dst, 0, 0, src, 200); });
}

void BM_EllipseRegionPaint(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  Bitmap32 src = noise(w, h, true), dst(w, h, 0);
  // The last frame of "Ellipse Out": the box grown past the frame so it covers it all.
  Region r = Region::ellipse({-w / 4, -h / 4, w + w / 4, h + h / 4});
  r.intersect(Rect(0, 0, w, h));
  runAgainstMemcpy(state, w, h, [&] { paintThroughRegion(dst, src, r); });
}

// Building the region as well, as every effect frame does.
void BM_EllipseRegionBuildAndPaint(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  Bitmap32 src = noise(w, h, true), dst(w, h, 0);
  runAgainstMemcpy(state, w, h, [&] {
    Region r = Region::roundRect({-w / 4, -h / 4, w + w / 4, h + h / 4}, w, h);
    r.intersect(Rect(0, 0, w, h));
    paintThroughRegion(dst, src, r);
  });
}

void BM_Bilinear4000x3000(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  const Bitmap32 src = noise(4000, 3000, true);
  Bitmap32 dst(w, h, 0);
  // Fitted as the placement does: 4:3 into 16:9, full height.
  const int fw = h * 4 / 3;
  runAgainstMemcpy(state, w, h, [&] {
    drawBilinear(dst, {(w - fw) / 2, 0, (w - fw) / 2 + fw, h}, src, src.boundsRect());
  });
}

// A small picture enlarged to fill the screen's height: every destination pixel is a
// mix of two neighbours of a short source row, so the column pass dominates.
void BM_BilinearUpscale320x240(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  const Bitmap32 src = noise(320, 240, true);
  Bitmap32 dst(w, h, 0);
  const int fw = h * 4 / 3;
  runAgainstMemcpy(state, w, h, [&] {
    drawBilinear(dst, {(w - fw) / 2, 0, (w - fw) / 2 + fw, h}, src, src.boundsRect());
  });
}

// The slide's shrink of a 24 MP photo to the screen (area averaging, into a warm buffer)
// followed by the placing draw, which is then a plain copy.
void BM_AreaShrink6000x4000(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  const Bitmap32 src = noise(6000, 4000, true);
  Bitmap32 reduced, dst(w, h, 0);
  const int fw = h * 3 / 2;
  runAgainstMemcpy(state, w, h, [&] {
    shrinkArea(src, reduced, fw, h);
    drawBilinear(dst, {(w - fw) / 2, 0, (w - fw) / 2 + fw, h}, reduced, reduced.boundsRect());
  });
}

// A frame of a moving picture: the screen drawn from a picture prepared at the screen's
// size times the largest zoom (1.25), through a window zoomed 1.0 to 1.25 at a fractional
// position that changes every frame. Arg 2 is the number of threads drawing it in row
// bands (1: one pass on the caller alone).
//   SHOW_KERNELS=portable bench_graphics --benchmark_filter=MotionFrame    without AVX2
void BM_MotionFrame(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state), threads = int(state.range(2));
  const char* kernels = std::getenv("SHOW_KERNELS");
  useKernelLevel(kernels && std::string(kernels) == "portable" ? KernelLevel::Portable : bestKernelLevel());
  const int pw = w * 5 / 4, ph = h * 5 / 4;
  const Bitmap32 picture = noise(pw, ph, true);
  Bitmap32 screen(w, h, 0);
  BandPool pool(threads);
  int frame = 0;
  runAgainstMemcpy(state, w, h, [&] {
    // Zoom 1.0 to 1.25 and back over 120 frames, the window drifting across the picture.
    const double t = double(frame % 120) / 119.0, zoom = 1.0 + 0.25 * (t < 0.5 ? 2 * t : 2 - 2 * t);
    const double ww = w * 1.25 / zoom, wh = h * 1.25 / zoom;
    const RectF window{(pw - ww) * t + 0.37, (ph - wh) * (1 - t) + 0.61, ww, wh};
    auto band = [&](int top, int bottom) {
      drawBilinearWindow(screen, screen.boundsRect(), picture, window, top, bottom);
    };
    pool.run(0, h, band);
    ++frame;
  });
  state.SetLabel(std::to_string(pool.threads()) + " thread(s)");
}

// The player's motion frame as the show draws it: a 4:3 photo fitted to the screen and moving
// over 8 seconds, prepared as a slide is (shrunk to the screen times 1.25), each frame drawn
// in row bands (backdrop beside the picture, the picture through its window) at the next
// step of the motion. Arg 2: threads, as in BM_MotionFrame.
void BM_MovingFrame(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state), threads = int(state.range(2));
  useKernelLevel(bestKernelLevel());
  MotionRequestFor request;
  request.width = w;
  request.height = h;
  request.seconds = 8;
  request.seed = 3;
  MovingPicture moving;
  prepareMovingPicture(moving, noise(h * 5 / 4 * 4 / 3, h * 5 / 4, true), Bitmap32(w, h, 0xFF000000u),
                       request);
  if (!moving.moves) {
    state.SkipWithError("the picture does not move");
    return;
  }
  Bitmap32 screen(w, h, 0);
  BandPool pool(threads);
  int frame = 0;
  runAgainstMemcpy(state, w, h, [&] {
    const double t = double(frame % 480) / 479.0;
    auto band = [&](int top, int bottom) { drawMovingFrameRows(screen, moving, t, top, bottom); };
    pool.run(0, h, band);
    ++frame;
  });
  state.SetLabel(std::to_string(pool.threads()) + " thread(s)");
}

void BM_Gradient(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  const auto style = std::uint8_t(state.range(2));
  Bitmap32 canvas(w, h, 0), scratch(w, h, 0);
  runAgainstMemcpy(state, w, h, [&] {
    drawGradient(canvas, style, 0x00204080, 0x00F0C010, {0, 0, w, h}, scratch);
  });
  state.SetLabel("style " + std::to_string(int(style)));
}

// The convenience overload with a fresh off-screen bitmap every call: page faults included.
void BM_GradientColdScratch(benchmark::State& state) {
  const int w = widthOf(state), h = heightOf(state);
  Bitmap32 canvas(w, h, 0);
  runAgainstMemcpy(state, w, h, [&] { drawGradient(canvas, 1, 0x00204080, 0x00F0C010, {0, 0, w, h}); });
}

void frames(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseManualTime();
}

}  // namespace

BENCHMARK(BM_Memcpy)->Apply(frames);
BENCHMARK(BM_OpaqueCopy)->Apply(frames);
BENCHMARK(BM_BlendMasterAlpha)->Apply(frames);
BENCHMARK(BM_BlendPerPixelAlpha)->Apply(frames);
BENCHMARK(BM_EllipseRegionPaint)->Apply(frames);
BENCHMARK(BM_EllipseRegionBuildAndPaint)->Apply(frames);
BENCHMARK(BM_Bilinear4000x3000)->Apply(frames);
BENCHMARK(BM_BilinearUpscale320x240)->Apply(frames);
BENCHMARK(BM_MotionFrame)
    ->ArgsProduct({{1920}, {1080}, {1, 2}})
    ->ArgsProduct({{3840}, {2160}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_MovingFrame)
    ->ArgsProduct({{1920}, {1080}, {1, 2}})
    ->ArgsProduct({{3840}, {2160}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_AreaShrink6000x4000)->Args({1920, 1080});
BENCHMARK(BM_Gradient)
    ->ArgsProduct({{1920}, {1080}, {1, 0, 2, 3, 4, 5, 10, 12}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_GradientColdScratch)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
