// The nearest-neighbour stretch of copyRect (Bitmap32.h) with the per-pixel checks taken out
// of the inner loop, for the zoom effects, which squeeze up to a whole frame every frame.
#pragma once

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"

namespace show {

// Same pixels as copyRect(dst, dstRect, src, srcRect): destination pixel (x, y) takes source
// pixel srcRect.left + (x - dstRect.left) * srcW / dstW (floored), likewise for y; parts of
// either rectangle outside its bitmap are skipped. dst and src must be different bitmaps.
void stretchNearest(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect);

}  // namespace show
