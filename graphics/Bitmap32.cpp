#include "graphics/Bitmap32.h"

#include <algorithm>
#include <cstring>

namespace show {

void Bitmap32::setSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  const std::size_t count = std::size_t(width) * std::size_t(height);
  // The contents are undefined after a change of size: memory that must grow is given
  // back first, so the old pixels are not copied into the new memory for nothing.
  if (count > pixels_.capacity()) std::vector<Pixel>().swap(pixels_);
  pixels_.resize(count);
}

void Bitmap32::assign(const Bitmap32& src) {
  if (this == &src) return;
  setSize(src.width_, src.height_);
  if (!pixels_.empty()) std::memcpy(pixels_.data(), src.pixels_.data(), byteSize());
}

void Bitmap32::clear(Pixel color) {
  std::fill(pixels_.begin(), pixels_.end(), color);
}

void Bitmap32::fillRect(const Rect& r, Pixel color) {
  const Rect c = r.intersected(boundsRect());
  for (int y = c.top; y < c.bottom; ++y) std::fill(scanLine(y) + c.left, scanLine(y) + c.right, color);
}

void Bitmap32::release() {
  width_ = height_ = 0;
  std::vector<Pixel>().swap(pixels_);
}

void copyRect(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
  const int dw = dstRect.width(), dh = dstRect.height();
  const int sw = srcRect.width(), sh = srcRect.height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dst.empty() || src.empty()) return;

  if (dw == sw && dh == sh) {
    // Clip the destination, then shift the source by the same amount; then clip the source
    // and shift the destination back.
    Rect d = dstRect.intersected(dst.boundsRect());
    Rect s = d.offsetted(srcRect.left - dstRect.left, srcRect.top - dstRect.top);
    s.intersect(src.boundsRect());
    if (s.isEmpty()) return;
    d = s.offsetted(dstRect.left - srcRect.left, dstRect.top - srcRect.top);
    if (&dst == &src && d.top > s.top) {
      for (int y = s.height() - 1; y >= 0; --y)
        std::memmove(dst.scanLine(d.top + y) + d.left, src.scanLine(s.top + y) + s.left,
                     std::size_t(s.width()) * 4);
    } else {
      for (int y = 0; y < s.height(); ++y)
        std::memmove(dst.scanLine(d.top + y) + d.left, src.scanLine(s.top + y) + s.left,
                     std::size_t(s.width()) * 4);
    }
    return;
  }

  const Rect d = dstRect.intersected(dst.boundsRect());
  if (d.isEmpty()) return;
  // Source column for every destination column of the clipped area, computed once.
  std::vector<int> cols(d.width());
  for (int x = d.left; x < d.right; ++x)
    cols[x - d.left] = srcRect.left + int((std::int64_t(x - dstRect.left) * sw) / dw);
  for (int y = d.top; y < d.bottom; ++y) {
    const int sy = srcRect.top + int((std::int64_t(y - dstRect.top) * sh) / dh);
    if (sy < 0 || sy >= src.height()) continue;
    const Pixel* sl = src.scanLine(sy);
    Pixel* dl = dst.scanLine(y);
    for (int x = d.left; x < d.right; ++x) {
      const int sx = cols[x - d.left];
      if (sx >= 0 && sx < src.width()) dl[x] = sl[sx];
    }
  }
}

void draw(Bitmap32& dst, int x, int y, const Bitmap32& src) {
  copyRect(dst, Rect::fromSize(x, y, src.width(), src.height()), src, src.boundsRect());
}

}  // namespace show
