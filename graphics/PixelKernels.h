// The hot row loops of the full-frame effects, chosen once at run time: the portable build
// (SSE2, what every x86-64 processor has) or, where the processor and the system support
// it, AVX2 versions from a file of their own that only there is compiled for AVX2. Every
// version gives the same bytes; tests switch between them to prove it.
//
// Rows are byte rows (mix, scale: every byte, alpha included, is treated alike) or pixel
// rows (gather). Arithmetic: round(x / 255) as (x + 128) * 257 >> 16, exact for
// 0 <= x <= 255 * 255 (see Draw.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/Color.h"

namespace show {

// One sample of a bilinear stretch along a row: the two source columns and the 8-bit
// weight of the second.
struct LerpTap {
  int i0, i1;
  std::uint32_t f;  // weight of i1, 0..255
};

struct PixelKernels {
  // d[i] = round((t[i] * a + b[i] * (255 - a)) / 255); a <= 255.
  void (*mixRow)(unsigned char* d, const unsigned char* b, const unsigned char* t, std::size_t n, unsigned a);
  // d[i] = round(s[i] * a / 255); a <= 255.
  void (*scaleRow)(unsigned char* d, const unsigned char* s, std::size_t n, unsigned a);
  // out[x] = in[cols[x]] for x < n.
  void (*gatherRow)(Pixel* out, const Pixel* in, const int* cols, int n);
  // out[k] = (line[t.i0] * (256 - t.f) + line[t.i1] * t.f + 128) >> 8 per channel, alpha
  // included, with t = taps[k], for k < n.
  void (*tapRow)(Pixel* out, const Pixel* line, const LerpTap* taps, std::size_t n);
  // d[i] = (a[i] * (256 - f) + b[i] * f + 128) >> 8; f <= 255. The first pass of a bilinear
  // row: two source rows mixed before tapRow picks the columns.
  void (*lerpRow)(unsigned char* d, const unsigned char* a, const unsigned char* b, std::size_t n,
                  std::uint32_t f);
};

enum class KernelLevel { Portable, Avx2 };

// The kernels in use (the best the machine supports unless a test chose otherwise).
[[nodiscard]] const PixelKernels& pixelKernels();

// The best level this processor and system can run.
[[nodiscard]] KernelLevel bestKernelLevel();
// Switches every caller to the kernels of level (for tests and benchmarks; not while
// another thread draws). False, and no change, when the machine cannot run that level.
bool useKernelLevel(KernelLevel level);

// The AVX2 table, or null when this build has none (PixelKernelsAvx2.cpp).
[[nodiscard]] const PixelKernels* avx2Kernels();

}  // namespace show
