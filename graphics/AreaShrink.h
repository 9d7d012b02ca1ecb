// Shrinking a picture by area averaging: every destination pixel is the mean of the source
// area it covers (partly covered source pixels count by the part they share). Sampling a
// few source pixels instead, as a bilinear stretch does, turns fine patterns (fabric,
// fences, text) into moiré once a picture is reduced by more than half.
#pragma once

#include "graphics/Bitmap32.h"

namespace show {

// dst becomes src reduced to width x height, both sides no larger than src's (a side equal
// to src's is kept as it is, so a same-sized call copies src to the pixel). All four
// channels are averaged; weights are 14-bit fixed point and every destination pixel's
// weights sum to exactly one, so a flat area stays exactly its colour. dst's memory is
// reused when it is large enough; dst must not be src. Sizes out of range leave dst empty.
void shrinkArea(const Bitmap32& src, Bitmap32& dst, int width, int height);

}  // namespace show
