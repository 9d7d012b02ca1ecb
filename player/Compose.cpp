#include "player/Compose.h"

#include "graphics/Draw.h"
#include "player/Placement.h"

namespace show {

void composeScaled(const Bitmap32& picture, Bitmap32& frame, const Rect& R, const Bitmap32* mask) {
  if (picture.empty()) return;
  // An opaque picture blended over the frame is the picture itself, so without a mask the
  // scaled draw goes straight into the frame.
  if (!mask)
    drawBilinear(frame, R, picture, picture.boundsRect());
  else
    drawBilinearMasked(frame, R, picture, *mask);
}

void drawBackgroundPicture(Bitmap32& canvas, int W, int H, int mode, const Bitmap32& picture) {
  const int w = picture.width(), h = picture.height();
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
  auto fitted = [&] { drawBilinear(canvas, fitRect(W, H, w, h), picture, picture.boundsRect()); };
  if (mode == 0) {
    for (int y = 0; y < H; y += h)
      for (int x = 0; x < W; x += w) draw(canvas, x, y, picture);
  } else if (mode == 1) {
    fitted();
  } else {
    const int x = (W - w) / 2, y = (H - h) / 2;
    if (x >= 0 && y >= 0)
      draw(canvas, x, y, picture);
    else
      fitted();
  }
}

}  // namespace show
