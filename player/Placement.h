// Where a picture or a video goes on the screen, by size mode:
//   0 scaled to fit keeping its proportions, centred; 1 stretched to the whole frame;
//   2 native size, centred (cropped when larger); 3 and any other value: native size at a
//   random place, first fitted when larger than the frame.
#pragma once

#include "graphics/Rect.h"
#include "player/Random.h"

namespace show {

enum SizeModeCode { kSizeFit = 0, kSizeStretch = 1, kSizeCenter = 2, kSizeRandom = 3 };

// The largest rectangle of w x h proportions inside W x H, centred; the scaled side is
// rounded halves-to-even. Any side of 0 (or less) gives the whole area.
[[nodiscard]] Rect fitRect(int W, int H, int w, int h);

// The rectangle of the frame (W x H) that a w x h picture is drawn into. Mode 0 halves
// both sides separately, so the scaled size is even and may lose one pixel. Mode 3 draws
// the position with two Random calls (x first). A picture without pixels gets an empty
// rectangle.
[[nodiscard]] Rect placementRect(int sizeMode, int W, int H, int w, int h, Random& random);

// The bounds of the video panel on a SW x SH screen for a video whose native display
// rectangle is native; always one pixel larger than the size computed, as the media
// device's rectangles are inclusive.
[[nodiscard]] Rect placeVideo(int sizeMode, int sw, int sh, const Rect& native, Random& random);

}  // namespace show
