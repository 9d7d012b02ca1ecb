// The full-frame effects' drawing in the Windows build: the AVX2 kernels (built with
// unaligned vector moves only) run on Windows threads of the band pool and give the one-thread
// portable frames byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "graphics/Bitmap32.h"
#include "graphics/Draw.h"
#include "graphics/NearestStretch.h"
#include "graphics/PixelKernels.h"
#include "transitions/BandPool.h"

namespace show {
namespace {

Bitmap32 scattered(int w, int h, unsigned seed) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, (Pixel(x * 37 + y * 101 + seed) * 2654435761u) | 0xFF000000u);
  return b;
}

// Crossfade, fade to black and a two-part squeeze, drawn by `threads` threads with the
// kernels of level.
std::array<Bitmap32, 3> drawFrames(KernelLevel level, int threads, const Bitmap32& a, const Bitmap32& b) {
  EXPECT_TRUE(useKernelLevel(level));
  BandPool pool(threads);
  std::array<Bitmap32, 3> out;
  for (Bitmap32& f : out) f = Bitmap32(a.width(), a.height(), kBlack);
  auto mix = [&](int top, int bottom) { mixOpaque(out[0], a, b, 77, top, bottom); };
  pool.run(0, a.height(), mix);
  auto scale = [&](int top, int bottom) { scaleDraw(out[1], b, 201, top, bottom); };
  pool.run(0, a.height(), scale);
  const std::array<StretchPart, 2> parts{StretchPart{Rect(0, 0, 100, 197), Rect(0, 0, 166, 197)},
                                         StretchPart{Rect(233, 0, 333, 197), Rect(166, 0, 333, 197)}};
  NearestStretchPlan plan;
  plan.prepare(out[2], b, parts);
  auto squeeze = [&](int top, int bottom) { plan.draw(out[2], b, top, bottom); };
  pool.run(0, a.height(), squeeze);
  return out;
}

TEST(Frames, BandedAvx2FramesEqualTheOneThreadPortableFrames) {
  const Bitmap32 a = scattered(333, 197, 1), b = scattered(333, 197, 2);
  const KernelLevel best = bestKernelLevel();
  std::printf("kernels: %s\n", best == KernelLevel::Avx2 ? "AVX2" : "portable (no AVX2 here)");
  const auto want = drawFrames(KernelLevel::Portable, 1, a, b);
  const auto got = drawFrames(best, 3, a, b);
  useKernelLevel(best);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << "frame " << i;
}

}  // namespace
}  // namespace show
