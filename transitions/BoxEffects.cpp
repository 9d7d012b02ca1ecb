// EffectId 65-70. The line drops uncover the new image from one edge while the line of the
// new image at the moving front is stretched over the part not yet uncovered. Box Out grows
// a centred box of the new image over the old picture; Box In shrinks a centred box of the
// old picture inside the new image.
#include <algorithm>

#include "graphics/Arith.h"
#include "transitions/Animators.h"
#include "transitions/Families.h"
#include "transitions/TransitionEngine.h"

namespace show {

void lineDropEffects(TransitionWorker& t, int kind) {
  const int W = t.width, H = t.height, S = t.stepCount();
  const double wd = W, hd = H;
  FoldAnimator band;
  switch (kind) {
    case 1:
      band.init(0, 0, ceilToInt(wd / S), H, S, wd / S, 0, t.targetSurface, t.newImage);
      break;
    case 2:
      band.init(W, 0, -ceilToInt(wd / S), H, S, -wd / S, 0, t.targetSurface, t.newImage);
      break;
    case 3:
      band.init(0, 0, W, ceilToInt(hd / S), S, 0, hd / S, t.targetSurface, t.newImage);
      break;
    case 4:
      band.init(0, H, W, -ceilToInt(hd / S), S, 0, -hd / S, t.targetSurface, t.newImage);
      break;
    default:
      return;
  }
  t.frameStart = t.tickCount();
  // The last step's rectangle is never shown: S steps give S - 1 frames.
  while (band.step() && !t.aborted()) {
    t.srcRect = band.srcRect;
    t.dstRect = band.dstRect;
    t.presentNew();
    // The line at the band's moved front, stretched over what is not uncovered yet.
    const int p = roundHalfEven(band.X), q = roundHalfEven(band.Y);
    switch (kind) {
      case 1:
        t.dstRect = {p, 0, W, H}, t.srcRect = {p, 0, p + 1, H};
        break;
      case 2:
        t.dstRect = {0, 0, p, H}, t.srcRect = {p, 0, p + 1, H};
        break;
      case 3:
        t.dstRect = {0, q, W, H}, t.srcRect = {0, q, W, q + 1};
        break;
      case 4:
        t.dstRect = {0, 0, W, q}, t.srcRect = {0, q, W, q + 1};
        break;
    }
    t.presentNew();
    t.waitFrame();
    t.frameStart = t.tickCount();
  }
}

namespace {
// The box half-width step: W div S, at least 1.
int boxStep(int W, int S) {
  return std::max(W / S, 1);
}
}  // namespace

void boxOutEffect(TransitionWorker& t, int /*kind*/) {
  const int W = t.width, H = t.height;
  const int d = boxStep(W, t.stepCount());
  const int cx = W / 2, cy = H / 2;
  const double r = W > 0 ? double(H) / W : 0;
  for (int f = d; f < cx + d && !t.aborted(); f += d) {
    t.frameStart = t.tickCount();
    const int g = roundHalfEven(f * r);
    t.srcRect = t.dstRect = Rect{cx - f, cy - g, cx + f, cy + g};
    t.presentNew();
    t.waitFrame();
  }
}

void boxInEffect(TransitionWorker& t, int /*kind*/) {
  const int W = t.width, H = t.height;
  const int d = boxStep(W, t.stepCount());
  const int cx = W / 2, cy = H / 2;
  const double r = W > 0 ? double(H) / W : 0;
  const Rect bounds = t.work.boundsRect();
  // Each frame shows Work: the new image with the current box of the old one on top. The
  // box only shrinks, so after the first frame only the ring the box has left behind needs
  // the new image again; recomposing the whole of Work every frame would cost two
  // full-frame copies more per frame for the same pixels.
  Rect shown;  // the old picture's box in Work so far (clipped)
  bool first = true;
  for (int f = cx; f > 0 && !t.aborted(); f -= d) {
    t.frameStart = t.tickCount();
    const int g = roundHalfEven(f * r);
    const Rect box = Rect{cx - f, cy - g, cx + f, cy + g}.intersected(bounds);
    if (first) {
      copyRect(t.work, bounds, t.newImage, bounds);
      copyRect(t.work, box, t.oldImage, box);
    } else if (box.isEmpty()) {
      copyRect(t.work, shown, t.newImage, shown);
    } else {
      const Rect ring[4] = {{shown.left, shown.top, shown.right, box.top},
                            {shown.left, box.bottom, shown.right, shown.bottom},
                            {shown.left, box.top, box.left, box.bottom},
                            {box.right, box.top, shown.right, box.bottom}};
      for (const Rect& part : ring) copyRect(t.work, part, t.newImage, part);
    }
    shown = box;
    first = false;
    t.srcRect = t.dstRect = bounds;
    t.presentWork();
    t.waitFrame();
  }
}

}  // namespace show
