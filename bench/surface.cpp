// The Qt display control's paint of the whole screen (a 1920 x 1080 mirror), against a memcpy
// of the same frame in the same iterations: compare x_memcpy, not the times. Run it unscaled
// and scaled; on a scaled screen the mirror holds device pixels and is shown one to one, so
// the two figures should be close (each transition frame pays this paint once):
//
//   build/release/bench/bench_surface
//   QT_SCALE_FACTOR=2 build/release/bench/bench_surface
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/SystemMemory.h"
#include "platform/qt/QtSurface.h"

using namespace show;

namespace {

using Clock = std::chrono::steady_clock;

void BM_PaintWholeScreen(benchmark::State& state) {
  QtSurface surface;
  const double dpr = surface.devicePixelRatioF();
  surface.resize(qRound(1920 / dpr), qRound(1080 / dpr));
  const QSize device = surface.deviceSize();
  Bitmap32& mirror = surface.bitmap();
  mirror.setSize(device.width(), device.height());
  std::uint32_t s = 12345;
  for (Pixel* p = mirror.data(); p != mirror.data() + std::size_t(device.width()) * device.height(); ++p)
    *p = 0xFF000000u | ((s = s * 1664525u + 1013904223u) >> 8);
  int paints = 0;
  surface.onPainted = [&] { ++paints; };
  surface.show();
  QCoreApplication::processEvents();

  const std::size_t bytes = mirror.byteSize();
  std::vector<char> a(bytes, 1), b(bytes, 2);
  double paintTime = 0, copyTime = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    surface.repaint();
    const auto t2 = Clock::now();
    copyTime += std::chrono::duration<double>(t1 - t0).count();
    paintTime += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["dpr"] = dpr;
  state.counters["paints_per_iteration"] = paints / n;
  state.counters["paint_ms"] = paintTime / n * 1e3;
  state.counters["memcpy_ms"] = copyTime / n * 1e3;
  state.counters["x_memcpy"] = paintTime / copyTime;
}
BENCHMARK(BM_PaintWholeScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // As the saver runs: a large block freed goes back to the system, so memory taken for one
  // paint is fresh (and faulted in) at the next.
  returnLargeBlocksToSystem();
  // No display needed: the offscreen platform paints into memory as a window's backing store.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
