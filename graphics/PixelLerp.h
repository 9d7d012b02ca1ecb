// The bilinear mix of two pixels, shared by the portable drawing code. Not for
// PixelKernelsAvx2.cpp: an inline function compiled there for AVX2 could be the copy the
// linker keeps for every caller (that file spells the same sums out itself).
#pragma once

#include <cstdint>

#include "graphics/Color.h"

namespace show {

// (p * (256 - f) + q * f + 128) >> 8 per channel, alpha included, f in 0..255. Two channels
// at a time in one word: each sum is at most 255 * 256 + 128, so it never carries into the
// next channel's half.
inline Pixel lerpPixel(Pixel p, Pixel q, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag =
      (((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace show
