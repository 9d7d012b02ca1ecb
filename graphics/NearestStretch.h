// The nearest-neighbour stretch of copyRect (Bitmap32.h) with the per-pixel checks taken out
// of the inner loop, for the zoom effects, which squeeze up to a whole frame every frame.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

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

// The same stretch prepared once and then drawn in row bands: each band writes only its own
// destination rows and reads only those and the source, so bands may be drawn on several
// threads at once, and any split of the rows gives the pixels of stretchNearest. The
// prepared columns are kept for the next frame (no allocation once warm).
class NearestStretchPlan {
 public:
  // For dst's size and src (empty when dst and src are the same bitmap).
  void prepare(const Bitmap32& dst, const Bitmap32& src, std::span<const StretchPart> parts);
  // Destination rows firstRow..endRow-1 of the prepared parts.
  void draw(Bitmap32& dst, const Bitmap32& src, int firstRow, int endRow) const;

 private:
  struct Part {
    StretchPart part;
    Rect d;                 // clipped destination
    std::vector<int> cols;  // source column of each destination column of d
  };
  static bool preparePart(Part& p, const Bitmap32& dst, const Bitmap32& src);
  void drawRow(const Part& p, Bitmap32& dst, const Bitmap32& src, int y, int firstRow) const;

  std::vector<Part> parts_;
  std::size_t count_ = 0;
  bool overlap_ = false;
};

}  // namespace show
