#include "player/Compose.h"

#include <algorithm>

#include "graphics/AreaShrink.h"
#include "graphics/Draw.h"
#include "player/Placement.h"

namespace show {

namespace {

// A picture drawn smaller than it is, first reduced by area averaging to the size it is
// drawn at (each side that shrinks), so the bilinear draw after it only copies or enlarges:
// sampling alone would turn fine patterns into moiré. Otherwise the picture itself. The
// reduced picture's buffer is kept for the next slide (fresh memory is slow to touch).
const Bitmap32& reducedFor(const Bitmap32& picture, const Rect& R) {
  const int w = std::min(picture.width(), R.width()), h = std::min(picture.height(), R.height());
  if (w <= 0 || h <= 0 || (w == picture.width() && h == picture.height())) return picture;
  thread_local Bitmap32 reduced;
  shrinkArea(picture, reduced, w, h);
  return reduced;
}

}  // namespace

void composeScaled(const Bitmap32& picture, Bitmap32& frame, const Rect& R, const Bitmap32* mask) {
  if (picture.empty()) return;
  const Bitmap32& source = reducedFor(picture, R);
  // An opaque picture blended over the frame is the picture itself, so without a mask the
  // scaled draw goes straight into the frame.
  if (!mask)
    drawBilinear(frame, R, source, source.boundsRect());
  else
    drawBilinearMasked(frame, R, source, *mask);
}

void drawBackgroundPicture(Bitmap32& canvas, int W, int H, int mode, const Bitmap32& picture) {
  const int w = picture.width(), h = picture.height();
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
  auto fitted = [&] {
    const Rect R = fitRect(W, H, w, h);
    const Bitmap32& source = reducedFor(picture, R);
    drawBilinear(canvas, R, source, source.boundsRect());
  };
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
