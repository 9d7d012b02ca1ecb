#include "graphics/NearestStretch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/Arith.h"

namespace show {

void stretchNearest(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
  const int dw = dstRect.width(), dh = dstRect.height();
  const int sw = srcRect.width(), sh = srcRect.height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dst.empty() || src.empty() || &dst == &src) return;
  Rect d = dstRect.intersected(dst.boundsRect());
  if (d.isEmpty()) return;

  // Source column of each destination column; the columns whose source lies outside the
  // bitmap are cut off the ends (the mapping is monotonic, so they are at the ends).
  auto sourceX = [&](int x) { return srcRect.left + int(FloorDiv(std::int64_t(x - dstRect.left) * sw, dw)); };
  while (d.left < d.right && sourceX(d.left) < 0) ++d.left;
  while (d.right > d.left && sourceX(d.right - 1) >= src.width()) --d.right;
  if (d.isEmpty()) return;
  thread_local std::vector<int> cols;
  cols.resize(std::size_t(d.width()));
  for (int x = d.left; x < d.right; ++x) cols[std::size_t(x - d.left)] = sourceX(x);
  const bool sameWidth = sw == dw;
  const int n = d.width();

  int lastSy = -1;
  const Pixel* lastRow = nullptr;
  for (int y = d.top; y < d.bottom; ++y) {
    const int sy = srcRect.top + int(FloorDiv(std::int64_t(y - dstRect.top) * sh, dh));
    if (sy < 0 || sy >= src.height()) continue;
    Pixel* __restrict out = dst.scanLine(y) + d.left;
    if (sy == lastSy) {
      std::memcpy(out, lastRow, std::size_t(n) * sizeof(Pixel));
      continue;
    }
    const Pixel* __restrict in = src.scanLine(sy);
    if (sameWidth) {
      std::memcpy(out, in + cols[0], std::size_t(n) * sizeof(Pixel));
    } else {
      const int* __restrict c = cols.data();
      for (int x = 0; x < n; ++x) out[x] = in[c[x]];
    }
    lastSy = sy;
    lastRow = out;
  }
}

}  // namespace show
