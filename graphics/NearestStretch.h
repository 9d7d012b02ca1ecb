// The nearest-neighbour stretch of copyRect (Bitmap32.h) with the per-pixel checks taken out
// of the inner loop, for the zoom effects, which squeeze up to a whole frame every frame.
#pragma once

#include <span>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"

namespace show {

// Same pixels as copyRect(dst, dstRect, src, srcRect): destination pixel (x, y) takes source
// pixel srcRect.left + (x - dstRect.left) * srcW / dstW (floored), likewise for y; parts of
// either rectangle outside its bitmap are skipped. dst and src must be different bitmaps.
void stretchNearest(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect);

struct StretchPart {
  Rect dstRect, srcRect;
};

// Several stretches from the same source in one sweep down the rows, as if each part were
// stretched in turn with stretchNearest (later parts drawn over earlier ones where they
// overlap). Side-by-side parts cost about half as much this way: every source and
// destination row is walked once, from top to bottom, instead of once per part.
void stretchNearest(Bitmap32& dst, const Bitmap32& src, std::span<const StretchPart> parts);

}  // namespace show
