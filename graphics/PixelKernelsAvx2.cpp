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

// 32 bytes of (p * g + q * f + 128) >> 8 in 16-bit lanes, with g = 256 - f: at most
// 255 * 256 + 128, so the lanes never wrap and the bytes are the portable loops'. The
// weights of the bytes that unpacklo_epi8 spreads are gLo, fLo, of unpackhi_epi8's gHi, fHi.
inline __m256i lerp32(__m256i p, __m256i q, __m256i gLo, __m256i fLo, __m256i gHi, __m256i fHi) {
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
  __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), gLo),
                                _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), fLo));
  __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), gHi),
                                _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), fHi));
  lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), 8);
  hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), 8);
  return _mm256_packus_epi16(lo, hi);
}

// Eight pixels a step, every channel (p * (256 - f) + q * f + 128) >> 8 in a 16-bit lane.
// unpacklo_epi8 spreads pixels 0, 1 and 4, 5 to 16-bit lanes, unpackhi_epi8 pixels 2, 3 and
// 6, 7; each weight is copied to the four lanes of its pixel in the same order.
void tapRowAvx2(Pixel* __restrict out, const Pixel* __restrict line, const LerpTap* __restrict t,
                std::size_t n) {
  const __m256i full = _mm256_set1_epi16(256);
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const LerpTap* c = t + k;
    const __m256i p =
        _mm256_setr_epi32(int(line[c[0].i0]), int(line[c[1].i0]), int(line[c[2].i0]), int(line[c[3].i0]),
                          int(line[c[4].i0]), int(line[c[5].i0]), int(line[c[6].i0]), int(line[c[7].i0]));
    const __m256i q =
        _mm256_setr_epi32(int(line[c[0].i1]), int(line[c[1].i1]), int(line[c[2].i1]), int(line[c[3].i1]),
                          int(line[c[4].i1]), int(line[c[5].i1]), int(line[c[6].i1]), int(line[c[7].i1]));
    __m256i f = _mm256_setr_epi32(int(c[0].f), int(c[1].f), int(c[2].f), int(c[3].f), int(c[4].f),
                                  int(c[5].f), int(c[6].f), int(c[7].f));
    f = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));  // f in both halves of its 32 bits
    const __m256i fLo = _mm256_unpacklo_epi32(f, f), fHi = _mm256_unpackhi_epi32(f, f);
    const __m256i gLo = _mm256_sub_epi16(full, fLo), gHi = _mm256_sub_epi16(full, fHi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), lerp32(p, q, gLo, fLo, gHi, fHi));
  }
  for (; k < n; ++k) {
    const Pixel p = line[t[k].i0], q = line[t[k].i1];
    const std::uint32_t f = t[k].f, g = 256 - f;
    const std::uint32_t rb =
        (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag =
        (((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
    out[k] = rb | ag;
  }
}

// 32 bytes a step, one weight for all; unpack and pack both work within each 128-bit half,
// so the bytes come back in their order.
void lerpRowAvx2(unsigned char* __restrict d, const unsigned char* __restrict a,
                 const unsigned char* __restrict b, std::size_t n, std::uint32_t f) {
  const __m256i vf = _mm256_set1_epi16(short(f)), vg = _mm256_set1_epi16(short(256 - f));
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), lerp32(va, vb, vg, vf, vg, vf));
  }
  for (; i < n; ++i) d[i] = std::uint8_t((a[i] * (256 - f) + b[i] * f + 128) >> 8);
}

constexpr PixelKernels kAvx2{mixRowAvx2, scaleRowAvx2, gatherRowAvx2, tapRowAvx2, lerpRowAvx2};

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
