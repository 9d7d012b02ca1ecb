// The AVX2 kernels of PixelKernels.h. The build compiles this file alone with AVX2 enabled
// (and, for Windows, with unaligned vector moves only: the Win64 stack cannot hold 32-byte
// aligned values), so nothing here may be called before the run-time check has passed. It
// uses intrinsics and plain loops only: an inline library template instantiated here could
// be merged with the portable files' copy and run AVX2 code on a processor without it.
#include <cstddef>
#include <cstdint>

#include "graphics/PixelKernels.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace show {

namespace {

// 32 bytes of t * a + b * (255 - a), rounded and divided by 255, in 16-bit lanes: the
// same sums as the portable loop, so the same bytes.
inline __m256i mix32(__m256i b, __m256i t, __m256i ca, __m256i cb, __m256i half, __m256i k257) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), ca),
                                _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), cb));
  __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), ca),
                                _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), cb));
  lo = _mm256_mulhi_epu16(_mm256_add_epi16(lo, half), k257);
  hi = _mm256_mulhi_epu16(_mm256_add_epi16(hi, half), k257);
  return _mm256_packus_epi16(lo, hi);
}

inline __m256i scale32(__m256i s, __m256i ca, __m256i half, __m256i k257) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), ca);
  __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), ca);
  lo = _mm256_mulhi_epu16(_mm256_add_epi16(lo, half), k257);
  hi = _mm256_mulhi_epu16(_mm256_add_epi16(hi, half), k257);
  return _mm256_packus_epi16(lo, hi);
}

inline std::uint8_t roundDiv255(unsigned x) {
  return std::uint8_t(((x + 128) * 257) >> 16);
}

void mixRowAvx2(unsigned char* __restrict d, const unsigned char* __restrict b,
                const unsigned char* __restrict t, std::size_t n, unsigned a) {
  const __m256i ca = _mm256_set1_epi16(short(a)), cb = _mm256_set1_epi16(short(255 - a));
  const __m256i half = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i vt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), mix32(vb, vt, ca, cb, half, k257));
  }
  for (; i < n; ++i) d[i] = roundDiv255(t[i] * a + b[i] * (255 - a));
}

void scaleRowAvx2(unsigned char* __restrict d, const unsigned char* __restrict s, std::size_t n, unsigned a) {
  const __m256i ca = _mm256_set1_epi16(short(a));
  const __m256i half = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), scale32(vs, ca, half, k257));
  }
  for (; i < n; ++i) d[i] = roundDiv255(s[i] * a);
}

// Eight scattered loads, one 32-byte store: the hardware gather is no faster here and much
// slower on processors patched against its data leak.
void gatherRowAvx2(Pixel* __restrict out, const Pixel* __restrict in, const int* __restrict c, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i v =
        _mm256_setr_epi32(int(in[c[x]]), int(in[c[x + 1]]), int(in[c[x + 2]]), int(in[c[x + 3]]),
                          int(in[c[x + 4]]), int(in[c[x + 5]]), int(in[c[x + 6]]), int(in[c[x + 7]]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
  }
  for (; x < n; ++x) out[x] = in[c[x]];
}

constexpr PixelKernels kAvx2{mixRowAvx2, scaleRowAvx2, gatherRowAvx2};

}  // namespace

const PixelKernels* avx2Kernels() {
  return &kAvx2;
}

}  // namespace show

#else

namespace show {

const PixelKernels* avx2Kernels() {
  return nullptr;
}

}  // namespace show

#endif
