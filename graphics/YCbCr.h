// Pictures coded as luma and two colour-difference planes (what HEVC, and so every phone's
// HEIC, decodes to), turned into opaque RGB pixels. A picture shown smaller is averaged down
// by a whole factor on the way, in its own planes: half-size chroma already matches a
// picture halved, so a phone photo for a 1080p screen is converted at a quarter of its
// pixels and never exists at full size in RGB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/Bitmap32.h"

namespace show {

// How the planes' numbers stand for colours (H.273 matrix coefficients and range).
struct YCbCrCoding {
  double kr = 0.299;  // luma weights of red and blue (BT.601 by default)
  double kb = 0.114;
  bool fullRange = true;
};

// The weights of an H.273 matrix_coefficients code; false for codes that are not a plain
// luma/colour-difference matrix (identity, YCgCo, chromaticity-derived, ...).
[[nodiscard]] bool ycbcrWeights(int matrixCoefficients, YCbCrCoding& coding);

// 8-bit planes; chroma is subsampled by 2^chromaShiftX across and 2^chromaShiftY down
// (4:2:0 is 1 and 1, 4:2:2 is 1 and 0, 4:4:4 is 0 and 0).
struct YCbCrPlanes {
  int width = 0;
  int height = 0;
  const std::uint8_t* y = nullptr;
  std::size_t yStride = 0;
  const std::uint8_t* cb = nullptr;
  const std::uint8_t* cr = nullptr;
  std::size_t cStride = 0;  // of both chroma planes
  int chromaShiftX = 1;
  int chromaShiftY = 1;
};

// out becomes the planes reduced by `factor` (1, 2, 4, 8: every pixel the mean colour of the
// factor x factor block it stands for, the last ones cut short; sides rounded up) and
// converted to opaque RGB. Each chroma sample counts for the pixels it stands for (at full
// size a pixel takes the one sample it shares with its neighbours). out's memory is reused
// when large enough.
void ycbcrToPicture(const YCbCrPlanes& planes, const YCbCrCoding& coding, int factor, Bitmap32& out);

}  // namespace show
