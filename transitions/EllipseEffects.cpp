// EffectId 71-76: the new image is uncovered through rounded boxes that grow from the
// centre, shrink towards it, or push in from one edge. Also the region painting that the
// polygon and random shapes share.
#include <algorithm>
#include <utility>

#include "graphics/Arith.h"
#include "transitions/Families.h"
#include "transitions/ShapeFrames.h"
#include "transitions/TransitionEngine.h"

namespace show {

void paintRegionFrame(TransitionWorker& thread, const Region& region) {
  if (!region.isEmpty()) paintThroughRegion(thread.work, thread.newImage, region);
  thread.srcRect = thread.dstRect = Rect(0, 0, thread.width, thread.height);
  thread.presentWork();
}

void RegionFramePainter::frame(TransitionWorker& thread, Region region) {
  paintRegionFrame(thread, previous_.isEmpty() ? region : region.subtracted(previous_));
  previous_ = std::move(region);
}

namespace {

Region roundBox(int l, int t, int r, int b, int ew, int eh) {
  return Region::roundRect(Rect(l, t, r, b), ew, eh);
}

}  // namespace

EllipseFrameShape ellipseFrame(int kind, int i, int W, int H, int steps) {
  EllipseFrameShape f;
  const int n = std::max(steps, 1);
  const int cw = ceilToInt(double(W) / n), ch = ceilToInt(double(H) / n);
  const int cx = W / 2, cy = H / 2;
  // Far-corner rounding of the edge kinds once the front has crossed the image: it shrinks
  // from about W x H at 0.9 N to nothing at 1.4 N.
  const double k = i - 0.9 * n;
  const int ew = std::max(0, W - ceilToInt(k * (double(W) / n) * 2));
  const int eh = std::max(0, H - ceilToInt(k * (double(H) / n) * 2));
  const Rect image(0, 0, W, H);

  switch (kind) {
    case 1:
      f.last = i > n / 1.5;
      if (i > 0) {
        f.region = roundBox(cx - i * cw, cy - i * ch, cx + i * cw, cy + i * ch, W, H);
        f.region.intersect(image);
      }
      break;
    case 2: {
      f.last = i > n / 1.5;
      // j runs down through 0 to -1; the crossed box of j = -1 is the box of j = 1, so that
      // frame adds nothing.
      const int j = roundHalfEven(n / 1.5 - i);
      Region box = roundBox(cx - j * cw, cy - j * ch, cx + j * cw, cy + j * ch, W, H);
      // Only the image's part of the box matters to the exclusive-or below; clipping first
      // keeps the combination to the image's rows.
      box.intersect(image);
      f.region = Region::rect(image).xored(box);
      break;
    }
    case 3:
      f.last = i > 1.5 * n;
      if (i > 0) {
        f.region = std::int64_t(i) * cw <= W ? roundBox(-i * cw, 0, i * cw, H + 1, W, H)
                                             : roundBox(-W, 0, W, H + 1, ew, eh);
        f.region.intersect(image);
      }
      break;
    case 4:
      f.last = i > 1.5 * n;
      if (i > 0) {
        f.region = std::int64_t(i) * cw <= W ? roundBox(W - i * cw, 0, W + i * cw, H + 1, W, H)
                                             : roundBox(0, 0, 2 * W, H + 1, ew, eh);
        f.region.intersect(image);
      }
      break;
    case 5: {
      // From the top the box is one row taller than the image, and so are its steps.
      f.last = i > 1.5 * n;
      const int h1 = H + 1;
      const int ch1 = ceilToInt(double(h1) / n);
      const int eh1 = std::max(0, h1 - ceilToInt(k * (double(h1) / n) * 2));
      if (i > 0) {
        f.region = std::int64_t(i) * ch1 <= h1 ? roundBox(0, -i * ch1, W + 1, i * ch1, W, h1)
                                               : roundBox(0, -h1, W + 1, h1, ew, eh1);
        f.region.intersect(Rect(0, 0, W, h1));
      }
      break;
    }
    case 6:
      f.last = i > 1.5 * n;
      if (i > 0) {
        f.region = std::int64_t(i) * ch <= H ? roundBox(0, H - i * ch, W + 1, H + i * ch, W, H)
                                             : roundBox(0, 0, W + 1, 2 * H, ew, eh);
        f.region.intersect(image);
      }
      break;
    default:
      f.last = true;
  }
  return f;
}

void ellipseEffects(TransitionWorker& thread, int kind) {
  const int n = std::max(thread.stepCount(), 1);
  draw(thread.work, 0, 0, thread.oldImage);
  RegionFramePainter painter;
  for (int i = 0; !thread.aborted(); ++i) {
    thread.frameStart = thread.tickCount();
    EllipseFrameShape f = ellipseFrame(kind, i, thread.width, thread.height, n);
    painter.frame(thread, std::move(f.region));
    thread.waitFrame();
    if (f.last) break;
  }
}

}  // namespace show
