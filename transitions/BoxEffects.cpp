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

void LineDropEffects(TTransThread& t, int kind) {
  const int W = t.Width, H = t.Height, S = t.StepCount();
  const double Wd = W, Hd = H;
  TFold band;
  switch (kind) {
    case 1:
      band.Init(0, 0, Ceil(Wd / S), H, S, Wd / S, 0, t.Canvas, t.NewImage);
      break;
    case 2:
      band.Init(W, 0, -Ceil(Wd / S), H, S, -Wd / S, 0, t.Canvas, t.NewImage);
      break;
    case 3:
      band.Init(0, 0, W, Ceil(Hd / S), S, 0, Hd / S, t.Canvas, t.NewImage);
      break;
    case 4:
      band.Init(0, H, W, -Ceil(Hd / S), S, 0, -Hd / S, t.Canvas, t.NewImage);
      break;
    default:
      return;
  }
  t.FrameStart = t.TickCount();
  // The last step's rectangle is never shown: S steps give S - 1 frames.
  while (band.Step() && !t.Aborted()) {
    t.SrcRect = band.SrcRect;
    t.DstRect = band.DstRect;
    t.PresentNew();
    // The line at the band's moved front, stretched over what is not uncovered yet.
    const int p = Round(band.X), q = Round(band.Y);
    switch (kind) {
      case 1:
        t.DstRect = {p, 0, W, H}, t.SrcRect = {p, 0, p + 1, H};
        break;
      case 2:
        t.DstRect = {0, 0, p, H}, t.SrcRect = {p, 0, p + 1, H};
        break;
      case 3:
        t.DstRect = {0, q, W, H}, t.SrcRect = {0, q, W, q + 1};
        break;
      case 4:
        t.DstRect = {0, 0, W, q}, t.SrcRect = {0, q, W, q + 1};
        break;
    }
    t.PresentNew();
    t.WaitFrame();
    t.FrameStart = t.TickCount();
  }
}

namespace {
// The box half-width step: W div S, at least 1.
int boxStep(int W, int S) {
  return std::max(W / S, 1);
}
}  // namespace

void BoxOutEffect(TTransThread& t, int /*kind*/) {
  const int W = t.Width, H = t.Height;
  const int d = boxStep(W, t.StepCount());
  const int cx = W / 2, cy = H / 2;
  const double r = W > 0 ? double(H) / W : 0;
  for (int f = d; f < cx + d && !t.Aborted(); f += d) {
    t.FrameStart = t.TickCount();
    const int g = Round(f * r);
    t.SrcRect = t.DstRect = Rect{cx - f, cy - g, cx + f, cy + g};
    t.PresentNew();
    t.WaitFrame();
  }
}

void BoxInEffect(TTransThread& t, int /*kind*/) {
  const int W = t.Width, H = t.Height;
  const int d = boxStep(W, t.StepCount());
  const int cx = W / 2, cy = H / 2;
  const double r = W > 0 ? double(H) / W : 0;
  const Rect bounds = t.Work.boundsRect();
  // Each frame shows Work: the new image with the current box of the old one on top. The
  // box only shrinks, so after the first frame only the ring the box has left behind needs
  // the new image again; recomposing the whole of Work every frame would cost two
  // full-frame copies more per frame for the same pixels.
  Rect shown;  // the old picture's box in Work so far (clipped)
  bool first = true;
  for (int f = cx; f > 0 && !t.Aborted(); f -= d) {
    t.FrameStart = t.TickCount();
    const int g = Round(f * r);
    const Rect box = Rect{cx - f, cy - g, cx + f, cy + g}.intersected(bounds);
    if (first) {
      copyRect(t.Work, bounds, t.NewImage, bounds);
      copyRect(t.Work, box, t.OldImage, box);
    } else if (box.isEmpty()) {
      copyRect(t.Work, shown, t.NewImage, shown);
    } else {
      const Rect ring[4] = {{shown.left, shown.top, shown.right, box.top},
                            {shown.left, box.bottom, shown.right, shown.bottom},
                            {shown.left, box.top, box.left, box.bottom},
                            {box.right, box.top, shown.right, box.bottom}};
      for (const Rect& part : ring) copyRect(t.Work, part, t.NewImage, part);
    }
    shown = box;
    first = false;
    t.SrcRect = t.DstRect = bounds;
    t.PresentWork();
    t.WaitFrame();
  }
}

}  // namespace show
