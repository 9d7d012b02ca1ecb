#include "graphics/NearestStretch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/Arith.h"
#include "graphics/PixelKernels.h"

namespace show {

namespace {

// Source row of destination row y.
int sourceRow(const StretchPart& part, int y) {
  return part.srcRect.top +
         int(floorDiv(std::int64_t(y - part.dstRect.top) * part.srcRect.height(), part.dstRect.height()));
}

}  // namespace

bool NearestStretchPlan::preparePart(Part& p, const Bitmap32& dst, const Bitmap32& src) {
  const Rect& dstRect = p.part.dstRect;
  const Rect& srcRect = p.part.srcRect;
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
  return true;
}

void NearestStretchPlan::prepare(const Bitmap32& dst, const Bitmap32& src,
                                 std::span<const StretchPart> parts) {
  count_ = 0;
  overlap_ = false;
  if (dst.empty() || src.empty() || &dst == &src) return;
  if (parts_.size() < parts.size()) parts_.resize(parts.size());
  for (const StretchPart& part : parts) {
    Part& p = parts_[count_];
    p.part = part;
    if (preparePart(p, dst, src)) ++count_;
  }
  // A row repeated from the one above is copied from the destination, so where parts
  // overlap, a later part must not have drawn over that row in between: keep such parts
  // apart by sweeping them one after the other.
  for (std::size_t i = 0; i < count_ && !overlap_; ++i)
    for (std::size_t j = i + 1; j < count_ && !overlap_; ++j) overlap_ = parts_[i].d.intersects(parts_[j].d);
}

void NearestStretchPlan::drawRow(const Part& p, Bitmap32& dst, const Bitmap32& src, int y,
                                 int firstRow) const {
  const int sy = sourceRow(p.part, y);
  if (sy < 0 || sy >= src.height()) return;
  const int n = p.d.width();
  Pixel* out = dst.scanLine(y) + p.d.left;
  // The row above, when this band drew it from the same source row, is copied as it is.
  if (y > firstRow && y > p.d.top && sourceRow(p.part, y - 1) == sy) {
    std::memcpy(out, dst.scanLine(y - 1) + p.d.left, std::size_t(n) * sizeof(Pixel));
    return;
  }
  const Pixel* in = src.scanLine(sy);
  if (p.part.srcRect.width() == p.part.dstRect.width())
    std::memcpy(out, in + p.cols[0], std::size_t(n) * sizeof(Pixel));
  else
    pixelKernels().gatherRow(out, in, p.cols.data(), n);
}

void NearestStretchPlan::draw(Bitmap32& dst, const Bitmap32& src, int firstRow, int endRow) const {
  firstRow = std::max(firstRow, 0);
  if (overlap_) {
    for (std::size_t i = 0; i < count_; ++i) {
      const Part& p = parts_[i];
      const int top = std::max(p.d.top, firstRow), bottom = std::min(p.d.bottom, endRow);
      for (int y = top; y < bottom; ++y) drawRow(p, dst, src, y, top);
    }
    return;
  }
  int top = endRow, bottom = firstRow;
  for (std::size_t i = 0; i < count_; ++i) {
    top = std::min(top, parts_[i].d.top);
    bottom = std::max(bottom, parts_[i].d.bottom);
  }
  top = std::max(top, firstRow);
  bottom = std::min(bottom, endRow);
  for (int y = top; y < bottom; ++y)
    for (std::size_t i = 0; i < count_; ++i) {
      const Part& p = parts_[i];
      if (y >= p.d.top && y < p.d.bottom) drawRow(p, dst, src, y, firstRow);
    }
}

void stretchNearest(Bitmap32& dst, const Bitmap32& src, std::span<const StretchPart> parts) {
  thread_local NearestStretchPlan plan;
  plan.prepare(dst, src, parts);
  plan.draw(dst, src, 0, dst.height());
}

void stretchNearest(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
  const StretchPart part{dstRect, srcRect};
  stretchNearest(dst, src, std::span<const StretchPart>(&part, 1));
}

}  // namespace show
