#include "graphics/PixelKernels.h"

#include <atomic>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/PixelLerp.h"

namespace show {

namespace {

// Plain loops in the form GCC turns into 16-bit vector multiplies at -O3; the sums stay
// below 65536, so 16 bits hold them.
void mixRowPortable(unsigned char* __restrict d, const unsigned char* __restrict b,
                    const unsigned char* __restrict t, std::size_t n, unsigned a) {
  const std::uint16_t ca = std::uint16_t(a), cb = std::uint16_t(255 - a);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t v = std::uint16_t(t[i] * ca + b[i] * cb + 128);
    d[i] = std::uint8_t((std::uint32_t(v) * 257) >> 16);
  }
}

void scaleRowPortable(unsigned char* __restrict d, const unsigned char* __restrict s, std::size_t n,
                      unsigned a) {
  const std::uint16_t ca = std::uint16_t(a);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t v = std::uint16_t(s[i] * ca + 128);
    d[i] = std::uint8_t((std::uint32_t(v) * 257) >> 16);
  }
}

// The loads are scattered but the stores are not: writing whole 16-byte vectors instead of
// single pixels halves the cost of a squeezed row, which is bound by its stores into a
// frame that is not in cache.
void gatherRowPortable(Pixel* __restrict out, const Pixel* __restrict in, const int* __restrict c, int n) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) {
    const __m128i v = _mm_set_epi32(int(in[c[x + 3]]), int(in[c[x + 2]]), int(in[c[x + 1]]), int(in[c[x]]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
  }
#endif
  for (; x < n; ++x) out[x] = in[c[x]];
}

void tapRowPortable(Pixel* __restrict out, const Pixel* __restrict line, const LerpTap* __restrict t,
                    std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) out[k] = lerpPixel(line[t[k].i0], line[t[k].i1], t[k].f);
}

// Spelled out in SSE2: the plain byte loop (sums up to 65408, so 16-bit lanes hold them)
// is left scalar by the compiler once it sits inside the drawing loop.
void lerpRowPortable(unsigned char* __restrict d, const unsigned char* __restrict a,
                     const unsigned char* __restrict b, std::size_t n, std::uint32_t f) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i vf = _mm_set1_epi16(short(f)), vg = _mm_set1_epi16(short(256 - f));
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), vg),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), vf));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), vg),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), vf));
    lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) d[i] = std::uint8_t((a[i] * (256 - f) + b[i] * f + 128) >> 8);
}

constexpr PixelKernels kPortable{mixRowPortable, scaleRowPortable, gatherRowPortable, tapRowPortable,
                                 lerpRowPortable};

bool machineRunsAvx2() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  // Also checks that the system saves the 256-bit registers (OSXSAVE and XCR0).
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

const PixelKernels* kernelsOf(KernelLevel level) {
  if (level == KernelLevel::Portable) return &kPortable;
  static const bool runs = machineRunsAvx2();
  return runs ? avx2Kernels() : nullptr;
}

std::atomic<const PixelKernels*>& current() {
  static std::atomic<const PixelKernels*> kernels{kernelsOf(bestKernelLevel())};
  return kernels;
}

}  // namespace

KernelLevel bestKernelLevel() {
  return kernelsOf(KernelLevel::Avx2) ? KernelLevel::Avx2 : KernelLevel::Portable;
}

const PixelKernels& pixelKernels() {
  return *current().load(std::memory_order_relaxed);
}

bool useKernelLevel(KernelLevel level) {
  const PixelKernels* k = kernelsOf(level);
  if (!k) return false;
  current().store(k);
  return true;
}

}  // namespace show
