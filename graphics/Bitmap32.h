// A 32-bit ARGB picture held in memory: frames, cached pictures and the transition's
// images are all Bitmap32. Rows are contiguous, top row first, no padding.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace show {

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height) { setSize(width, height); }
  Bitmap32(int width, int height, Pixel fill) {
    setSize(width, height);
    clear(fill);
  }

  // Resizes; the contents are undefined afterwards unless the size is unchanged. The
  // buffer's memory is kept when the new size fits it, so a reused bitmap costs no page
  // faults; a size past it gets new memory without the old pixels. Negative sizes count as 0.
  void setSize(int width, int height);
  // Same size and pixels as src (the Assign of the drawing toolkits).
  void assign(const Bitmap32& src);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] bool empty() const { return width_ <= 0 || height_ <= 0; }
  [[nodiscard]] Rect boundsRect() const { return {0, 0, width_, height_}; }

  [[nodiscard]] Pixel* data() { return pixels_.data(); }
  [[nodiscard]] const Pixel* data() const { return pixels_.data(); }
  [[nodiscard]] Pixel* scanLine(int y) { return pixels_.data() + std::size_t(y) * width_; }
  [[nodiscard]] const Pixel* scanLine(int y) const { return pixels_.data() + std::size_t(y) * width_; }
  [[nodiscard]] Pixel pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
  void setPixel(int x, int y, Pixel p) { pixels_[std::size_t(y) * width_ + x] = p; }
  // Pixel access that ignores (or for reads returns 0 for) coordinates outside the bitmap.
  [[nodiscard]] Pixel pixelS(int x, int y) const { return contains(x, y) ? pixel(x, y) : 0; }
  void setPixelS(int x, int y, Pixel p) {
    if (contains(x, y)) setPixel(x, y, p);
  }
  [[nodiscard]] bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  void clear(Pixel color);
  // Fills r clipped to the bitmap.
  void fillRect(const Rect& r, Pixel color);

  // Bytes held by the pixels (for the picture cache's memory budget).
  [[nodiscard]] std::size_t byteSize() const { return pixels_.size() * sizeof(Pixel); }
  // Bytes of memory held, which can be more than byteSize after a reused bitmap shrank.
  [[nodiscard]] std::size_t capacityBytes() const { return pixels_.capacity() * sizeof(Pixel); }
  // Gives the memory back (an empty 0 x 0 bitmap).
  void release();
  // Memory for at least `pixels` pixels without changing the size: a later setSize within it
  // gets no new memory. data() points at it even while the bitmap is empty.
  void reserve(std::size_t pixels) { pixels_.reserve(pixels); }
  // Exchanges size and pixels without copying (for keeping warm buffers between uses).
  void swap(Bitmap32& o) noexcept {
    std::swap(width_, o.width_);
    std::swap(height_, o.height_);
    pixels_.swap(o.pixels_);
  }

  friend bool operator==(const Bitmap32& a, const Bitmap32& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

// The canvas rectangle copy: copies srcRect of src onto dstRect of dst, stretching with
// nearest-neighbour sampling when the two differ in size (pixel (x, y) of the destination
// takes source pixel srcRect.left + (x - dstRect.left) * srcW / dstW, floored, likewise for
// y). Parts of either rectangle outside its bitmap are skipped; the rest is copied. An
// equal-sized copy is a plain row copy. Alpha is copied as it is.
void copyRect(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect);

// Opaque draw of the whole of src with its top-left corner at (x, y), clipped to dst.
void draw(Bitmap32& dst, int x, int y, const Bitmap32& src);

}  // namespace show
