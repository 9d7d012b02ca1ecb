#include "graphics/NearestStretch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/Arith.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace show {

namespace {

// out[x] = in[c[x]]. The loads are scattered but the stores are not: writing whole 16-byte
// vectors instead of single pixels halves the cost of a squeezed row, which is bound by its
// stores into a frame that is not in cache.
void gatherRow(Pixel* __restrict out, const Pixel* __restrict in, const int* __restrict c, int n) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) {
    const __m128i v = _mm_set_epi32(int(in[c[x + 3]]), int(in[c[x + 2]]), int(in[c[x + 1]]), int(in[c[x]]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
  }
#endif
  for (; x < n; ++x) out[x] = in[c[x]];
}

// One part prepared for the sweep: its clipped destination and the source column of each
// destination column.
struct Prepared {
  const StretchPart* part;
  Rect d;
  std::vector<int> cols;
  int lastSy = -1;
  const Pixel* lastRow = nullptr;
};

bool prepare(Prepared& p, const Bitmap32& dst, const Bitmap32& src) {
  const Rect& dstRect = p.part->dstRect;
  const Rect& srcRect = p.part->srcRect;
  const int dw = dstRect.width(), dh = dstRect.height();
  const int sw = srcRect.width(), sh = srcRect.height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  Rect d = dstRect.intersected(dst.boundsRect());
  if (d.isEmpty()) return false;
  // The columns whose source lies outside the bitmap are cut off the ends (the mapping is
  // monotonic, so they are at the ends).
  auto sourceX = [&](int x) { return srcRect.left + int(floorDiv(std::int64_t(x - dstRect.left) * sw, dw)); };
  while (d.left < d.right && sourceX(d.left) < 0) ++d.left;
  while (d.right > d.left && sourceX(d.right - 1) >= src.width()) --d.right;
  if (d.isEmpty()) return false;
  p.d = d;
  p.cols.resize(std::size_t(d.width()));
  for (int x = d.left; x < d.right; ++x) p.cols[std::size_t(x - d.left)] = sourceX(x);
  p.lastSy = -1;
  p.lastRow = nullptr;
  return true;
}

void stretchRow(Prepared& p, Bitmap32& dst, const Bitmap32& src, int y) {
  const Rect& dstRect = p.part->dstRect;
  const Rect& srcRect = p.part->srcRect;
  const int sy =
      srcRect.top + int(floorDiv(std::int64_t(y - dstRect.top) * srcRect.height(), dstRect.height()));
  if (sy < 0 || sy >= src.height()) return;
  const int n = p.d.width();
  Pixel* __restrict out = dst.scanLine(y) + p.d.left;
  if (sy == p.lastSy) {
    std::memcpy(out, p.lastRow, std::size_t(n) * sizeof(Pixel));
    return;
  }
  const Pixel* __restrict in = src.scanLine(sy);
  if (srcRect.width() == dstRect.width())
    std::memcpy(out, in + p.cols[0], std::size_t(n) * sizeof(Pixel));
  else
    gatherRow(out, in, p.cols.data(), n);
  p.lastSy = sy;
  p.lastRow = out;
}

}  // namespace

void stretchNearest(Bitmap32& dst, const Bitmap32& src, std::span<const StretchPart> parts) {
  if (dst.empty() || src.empty() || &dst == &src) return;
  thread_local std::vector<Prepared> prepared;
  prepared.resize(parts.size());
  std::size_t count = 0;
  int top = dst.height(), bottom = 0;
  for (const StretchPart& part : parts) {
    Prepared& p = prepared[count];
    p.part = &part;
    if (!prepare(p, dst, src)) continue;
    top = std::min(top, p.d.top);
    bottom = std::max(bottom, p.d.bottom);
    ++count;
  }
  // A row repeated from the one above is copied from the destination, so where parts
  // overlap, a later part must not have drawn over that row in between: keep such parts
  // apart by sweeping them one after the other.
  bool overlap = false;
  for (std::size_t i = 0; i < count && !overlap; ++i)
    for (std::size_t j = i + 1; j < count && !overlap; ++j) overlap = prepared[i].d.intersects(prepared[j].d);
  if (overlap) {
    for (std::size_t i = 0; i < count; ++i)
      for (int y = prepared[i].d.top; y < prepared[i].d.bottom; ++y) stretchRow(prepared[i], dst, src, y);
    return;
  }
  for (int y = top; y < bottom; ++y)
    for (std::size_t i = 0; i < count; ++i)
      if (y >= prepared[i].d.top && y < prepared[i].d.bottom) stretchRow(prepared[i], dst, src, y);
}

void stretchNearest(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
  const StretchPart part{dstRect, srcRect};
  stretchNearest(dst, src, std::span<const StretchPart>(&part, 1));
}

}  // namespace show
