#include "graphics/AreaShrink.h"

#include <algorithm>
#include <cstdint>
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
void shrinkRow(const Pixel* src, const Axis& axis, std::uint32_t* out) {
  const std::uint32_t* weights = axis.weights.data();
  for (const Span& span : axis.spans) {
    std::uint32_t b = 0, g = 0, r = 0, a = 0;
    const Pixel* p = src + span.first;
    const std::uint32_t* w = weights + span.weightsAt;
    for (int k = 0; k < span.count; ++k) {
      const Pixel px = p[k];
      const std::uint32_t wk = w[k];
      b += (px & 255u) * wk;
      g += (px >> 8 & 255u) * wk;
      r += (px >> 16 & 255u) * wk;
      a += (px >> 24) * wk;
    }
    constexpr int shift = kWeightBits - 8;
    constexpr std::uint32_t half = 1u << (shift - 1);
    out[0] = (b + half) >> shift;
    out[1] = (g + half) >> shift;
    out[2] = (r + half) >> shift;
    out[3] = (a + half) >> shift;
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
