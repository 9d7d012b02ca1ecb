// Helpers of the shape, random, zoom and fade effect tests, on top of the transition rig.
#pragma once

#include <cstdint>

#include "graphics/Bitmap32.h"
#include "graphics/Region.h"
#include "transitions/TransitionFixture.h"

namespace show::testing {

// Opaque pictures: the fades make the new picture opaque, and opaque pictures keep every
// family's frames comparable pixel for pixel.
inline Bitmap32 oldPic(int w, int h) {
  Bitmap32 b = coordPicture(0, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, b.pixel(x, y) | 0xFF000000u);
  return b;
}
inline Bitmap32 newPic(int w, int h) {
  Bitmap32 b = coordPicture(1, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, (b.pixel(x, y) | 0xFF000000u) ^ 0x00808080u);
  return b;
}

// The set of pixels where frame equals pic (and differs from other).
inline std::int64_t countEqual(const Bitmap32& frame, const Bitmap32& pic) {
  std::int64_t n = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) n += frame.pixel(x, y) == pic.pixel(x, y);
  return n;
}

// True when the frame shows the new picture exactly inside region and the old one outside.
inline bool showsRegion(const Bitmap32& frame, const Bitmap32& oldPic, const Bitmap32& newPic,
                        const Region& region) {
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (frame.pixel(x, y) != (region.contains(x, y) ? newPic : oldPic).pixel(x, y)) return false;
  return true;
}

}  // namespace show::testing
