#include "graphics/Orientation.h"

#include <cstddef>

namespace show {

Bitmap32 orientPicture(const Bitmap32& src, int orientation) {
  if (orientation < 2 || orientation > 8 || src.empty()) {
    Bitmap32 copy;
    copy.assign(src);
    return copy;
  }
  const std::ptrdiff_t w = src.width(), h = src.height();
  const std::ptrdiff_t last = (h - 1) * w;  // offset of the bottom row
  // Where each code's top-left shown pixel comes from, and the source step for one shown
  // pixel to the right (dx) and one down (dy).
  struct Walk {
    std::ptrdiff_t start, dx, dy;
  };
  const Walk walks[9] = {
      {0, 1, w},  // unused
      {0, 1, w}, {w - 1, -1, w}, {last + w - 1, -1, -w}, {last, 1, -w},
      {0, w, 1}, {last, -w, 1},  {last + w - 1, -w, -1}, {w - 1, w, -1},
  };
  const Walk& walk = walks[orientation];
  const bool swap = orientationSwapsSides(orientation);
  Bitmap32 out(int(swap ? h : w), int(swap ? w : h));
  const Pixel* base = src.data();
  for (int y = 0; y < out.height(); ++y) {
    const Pixel* s = base + walk.start + y * walk.dy;
    Pixel* row = out.scanLine(y);
    for (int x = 0; x < out.width(); ++x, s += walk.dx) row[x] = *s;
  }
  return out;
}

}  // namespace show
