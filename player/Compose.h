// The pixel work of a slide: a picture scaled into its rectangle of the frame, cut out by
// an optional mask, and the background picture laid over the gradient.
#pragma once

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"

namespace show {

// Draws picture (opaque) scaled with bilinear filtering into R of frame. With a mask
// (nullptr: none) the mask is stretched over R too and its blue channel becomes the
// picture's opacity: white shows the picture, black the frame beneath, grey blends;
// outside R nothing changes. R may reach past the frame; the parts outside are cropped.
void composeScaled(const Bitmap32& picture, Bitmap32& frame, const Rect& R, const Bitmap32* mask);

// Lays picture over a W x H area of canvas: mode 0 tiles it from the top-left corner at
// native size, 1 fits it keeping proportions (FitRect), any other mode centres it at
// native size, or fits it when it is larger than the area. A picture without pixels
// draws nothing.
void drawBackgroundPicture(Bitmap32& canvas, int W, int H, int mode, const Bitmap32& picture);

}  // namespace show
