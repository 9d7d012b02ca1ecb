// Turning a decoded picture upright from the orientation its file records.
#pragma once

#include "graphics/Bitmap32.h"

namespace show {

// src as it should be shown for an EXIF orientation code: 1 as stored, 2 mirrored left to
// right, 3 turned 180 degrees, 4 mirrored top to bottom, 5 mirrored along the main
// diagonal, 6 turned 90 degrees clockwise, 7 mirrored along the other diagonal, 8 turned
// 90 degrees anticlockwise. Other codes count as 1. Codes 5 to 8 swap width and height.
[[nodiscard]] Bitmap32 orientPicture(const Bitmap32& src, int orientation);

// True for the codes that swap width and height (5..8).
[[nodiscard]] constexpr bool orientationSwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

}  // namespace show
