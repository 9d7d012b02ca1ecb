// The fill around a picture that does not cover the screen: a blurred, darkened copy of the
// picture itself, scaled to cover the whole frame (proportions kept, centred, cropped), in
// place of the plain background. The blur is made on a small copy (1/16 of the cover's
// size by area averaging, then three box passes each way) and stretched back bilinearly,
// so it costs about one frame copy at any picture size.
#pragma once

#include "graphics/Bitmap32.h"

namespace show {

// How much of its brightness the fill keeps, in percent.
inline constexpr int kSoftFillBrightness = 45;

// Draws the fill over all of frame. An empty picture or frame draws nothing.
void drawSoftFill(Bitmap32& frame, const Bitmap32& picture);

// True when a picture drawn at R leaves part of a width x height frame uncovered.
[[nodiscard]] bool leavesBorders(const Rect& R, int width, int height);

}  // namespace show
