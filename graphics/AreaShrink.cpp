#include "graphics/AreaShrink.h"

#include <algorithm>
#include <cstdint>
#include <emmintrin.h>
#include <vector>

namespace show {
namespace {

constexpr int kWeightBits = 14;
constexpr std::uint32_t kOne = 1u << kWeightBits;

// The source pixels one destination pixel covers along an axis, with their weights.
struct Span {
  int first = 0;
  int count = 0;
  std::size_t weightsAt = 0;  // index into the axis' weight list
};

struct Axis {
  std::vector<Span> spans;
  std::vector<std::uint32_t> weights;
};

// Destination pixel i covers source positions [i * s / d, (i + 1) * s / d). Measured in
// 1 / d of a source pixel, source pixel j covers [j * d, (j + 1) * d) and destination pixel i
// covers [i * s, (i + 1) * s); a weight is the shared length over s. Weights are taken as
// differences of rounded-down running positions, so each pixel's weights sum to kOne.
Axis makeAxis(int s, int d) {
  Axis a;
  a.spans.resize(std::size_t(d));
  for (int i = 0; i < d; ++i) {
    const std::int64_t lo = std::int64_t(i) * s, hi = lo + s;
    const int first = int(lo / d);
    const int last = int((hi + d - 1) / d);  // one past the last source pixel touched
    Span& span = a.spans[std::size_t(i)];
    span.first = first;
    span.weightsAt = a.weights.size();
    std::uint32_t given = 0;
    for (int j = first; j < last; ++j) {
      const std::int64_t end = std::min<std::int64_t>(std::int64_t(j + 1) * d, hi) - lo;
      const auto upTo = std::uint32_t(end * kOne / s);
      const std::uint32_t w = upTo - given;
      given = upTo;
      a.weights.push_back(w);
      ++span.count;
    }
  }
  return a;
}

// One source row reduced across: each channel times 256 (rounded), in four lanes a pixel.
// Source pixels are taken two at a time, their bytes interleaved channel by channel, so one
// multiply-add of 16-bit lanes gives both pixels' weighted sum of every channel (a weight is
// below 2^14 and a channel below 2^8, so no product or pair sum leaves the 32-bit lane).
void shrinkRow(const Pixel* src, const Axis& axis, std::uint32_t* out) {
  const std::uint32_t* weights = axis.weights.data();
  const __m128i zero = _mm_setzero_si128();
  constexpr int shift = kWeightBits - 8;
  const __m128i half = _mm_set1_epi32(1 << (shift - 1));
  for (const Span& span : axis.spans) {
    const Pixel* p = src + span.first;
    const std::uint32_t* w = weights + span.weightsAt;
    __m128i sum = zero;
    int k = 0;
    for (; k + 1 < span.count; k += 2) {
      const __m128i pair = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[k])), _mm_cvtsi32_si128(int(p[k + 1])));
      const __m128i w2 = _mm_set1_epi32(int(w[k] | w[k + 1] << 16));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), w2));
    }
    if (k < span.count) {
      const __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[k])), zero);
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(one, zero), _mm_set1_epi32(int(w[k]))));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_srli_epi32(_mm_add_epi32(sum, half), shift));
    out += 4;
  }
}

}  // namespace

void shrinkArea(const Bitmap32& src, Bitmap32& dst, int width, int height) {
  if (src.empty() || width <= 0 || height <= 0 || width > src.width() || height > src.height() ||
      &src == &dst) {
    dst.setSize(0, 0);
    return;
  }
  dst.setSize(width, height);
  if (width == src.width() && height == src.height()) {
    copyRect(dst, dst.boundsRect(), src, src.boundsRect());
    return;
  }
  const Axis across = makeAxis(src.width(), width);
  const Axis down = makeAxis(src.height(), height);
  const std::size_t lanes = std::size_t(width) * 4;
  // A source row on the border of two destination rows is needed twice: the last row
  // reduced across is kept.
  std::vector<std::uint32_t> row(lanes), sum(lanes);
  int rowIndex = -1;
  for (int y = 0; y < height; ++y) {
    const Span& span = down.spans[std::size_t(y)];
    std::fill(sum.begin(), sum.end(), 0u);
    for (int k = 0; k < span.count; ++k) {
      const int j = span.first + k;
      if (j != rowIndex) {
        shrinkRow(src.scanLine(j), across, row.data());
        rowIndex = j;
      }
      const std::uint32_t w = down.weights[span.weightsAt + std::size_t(k)];
      const std::uint32_t* __restrict in = row.data();
      std::uint32_t* __restrict acc = sum.data();
      for (std::size_t i = 0; i < lanes; ++i) acc[i] += in[i] * w;
    }
    // Each lane holds channel * 256 * kOne: round it back to a byte.
    constexpr int shift = kWeightBits + 8;
    constexpr std::uint32_t half = 1u << (shift - 1);
    Pixel* out = dst.scanLine(y);
    const std::uint32_t* acc = sum.data();
    for (int x = 0; x < width; ++x, acc += 4)
      out[x] = ((acc[3] + half) >> shift) << 24 | ((acc[2] + half) >> shift) << 16 |
               ((acc[1] + half) >> shift) << 8 | ((acc[0] + half) >> shift);
  }
}

}  // namespace show
