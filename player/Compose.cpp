#include "player/Compose.h"

#include "graphics/Draw.h"
#include "player/Placement.h"

namespace show {

void ComposeScaled(const Bitmap32& picture, Bitmap32& frame, const Rect& R, const Bitmap32* mask,
                   ComposeScratch& scratch) {
  const Rect visible = R.intersected(frame.boundsRect());
  if (visible.isEmpty() || picture.empty()) return;
  if (!mask) {
    // An opaque picture blended over the frame is the picture itself, so without a mask
    // the scaled draw goes straight into the frame.
    drawBilinear(frame, R, picture, picture.boundsRect());
    return;
  }
  // The layer and the mask layer need only cover the visible part of R: outside it the
  // mask layer would be black, so the layer would be transparent there anyway.
  const Rect local = R.offsetted(-visible.left, -visible.top);
  scratch.layer.setSize(visible.width(), visible.height());
  scratch.maskLayer.setSize(visible.width(), visible.height());
  scratch.maskLayer.clear(kBlack);
  if (!mask->empty()) drawBilinear(scratch.maskLayer, local, *mask, mask->boundsRect());
  drawBilinear(scratch.layer, local, picture, picture.boundsRect());
  alphaFromMaskBlue(scratch.layer, scratch.maskLayer);
  blendDraw(frame, visible.left, visible.top, scratch.layer);
}

void DrawBackgroundPicture(Bitmap32& canvas, int W, int H, int mode, const Bitmap32& picture) {
  const int w = picture.width(), h = picture.height();
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
  auto fitted = [&] { drawBilinear(canvas, FitRect(W, H, w, h), picture, picture.boundsRect()); };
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
