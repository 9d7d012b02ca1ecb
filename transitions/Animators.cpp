/*
 * Moves pictures and bands across the screen one frame at a time for transitions. Each animator's
 * step() works out a source and a destination rectangle, and the frame functions copy these into
 * the worker's srcRect and dstRect just before asking it to present. The worker's rectangles are
 * shared, so every animator must be presented before the next one sets them. A frame function
 * returns true while at least one animator it stepped has steps left.
 */
#include "transitions/Animators.h"

#include <algorithm>

#include "graphics/Arith.h"
#include "transitions/TransitionEngine.h"

namespace show {

namespace {
// Animators past these caps are neither stepped nor drawn, and do not keep the transition running.
constexpr std::size_t kMaxSlides = 40;
constexpr std::size_t kMaxSlideFolds = 2;
constexpr std::size_t kMaxFolds = 40;

Rect ordered(int x1, int y1, int x2, int y2) {
  return Rect{x1, y1, x2, y2}.normalized();
}

// One axis of SlideAnimator::Step: the destination and source ends of a picture shifted by offset
// inside [lo, hi], and whether any of it is still inside.
struct Extent {
  int dst1, dst2, src1, src2;
  bool visible;
};
// With lo 0 and hi 100, an offset of 30 draws source 0..70 at 30..100, and -30 draws source
// 30..100 at 0..70. Both ranges have the same length, so nothing is stretched.
Extent slideExtent(double offset, int lo, int hi) {
  if (offset >= 0) {
    const int a = roundHalfEven(offset + lo);
    return {a, hi, lo, lo + hi - a, a <= hi};
  }
  const int a = roundHalfEven(offset + hi);
  return {lo, a, lo + hi - a, hi, a >= lo};
}
}  // namespace

void SlideAnimator::init(int x, int y, int steps, double dx, double dy, int left, int top, int right,
                         int bottom, Surface& canvas, const Bitmap32& bitmap) {
  X = x;
  Y = y;
  Steps = steps;
  dx = dx;
  dy = dy;
  left = left;
  top = top;
  right = right;
  bottom = bottom;
  targetSurface = &canvas;
  // Held by address, as slideFrameStep compares it with the worker's oldImage; a copy of that
  // image would be presented as the new one.
  sourceBitmap = &bitmap;
  width = bitmap.width();
  height = bitmap.height();
}

bool SlideAnimator::step() {
  // A finished animator keeps its last rectangles, so it is still drawn while others run.
  if (Steps <= 0) return false;
  --Steps;
  // The move comes before the rectangles, so the first frame is already one step along.
  X += dx;
  Y += dy;
  const Extent h = slideExtent(X, left, right);
  const Extent v = slideExtent(Y, top, bottom);
  if (h.visible && v.visible) {
    dstRect = ordered(h.dst1, v.dst1, h.dst2, v.dst2);
    srcRect = ordered(h.src1, v.src1, h.src2, v.src2);
  } else {
    dstRect = srcRect = Rect{};
  }
  return Steps > 0;
}

void FoldAnimator::init(int x, int y, int bandW, int bandH, int steps, double dx, double dy, Surface& canvas,
                        const Bitmap32& bitmap) {
  X = x;
  Y = y;
  bandW = bandW;
  bandH = bandH;
  Steps = steps;
  dx = dx;
  dy = dy;
  targetSurface = &canvas;
  sourceBitmap = &bitmap;
  width = bitmap.width();
  height = bitmap.height();
}

bool FoldAnimator::step() {
  if (Steps <= 0) return false;
  --Steps;
  const bool more = Steps > 0;
  // A band may extend backwards from its position: X 100 with bandW -20 covers 80..100.
  Rect r{roundHalfEven(std::min(X, X + bandW)), roundHalfEven(std::min(Y, Y + bandH)),
         roundHalfEven(std::max(X, X + bandW)), roundHalfEven(std::max(Y, Y + bandH))};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width);
  r.bottom = std::min(r.bottom, height);
  // A band counts as on screen only when one of its ends is inside the image on each axis,
  // so a band wider than the image with both ends outside shows nothing.
  const auto inside = [](double v, int size) { return v >= 0 && v <= size; };
  const bool onScreen =
      (inside(X, width) || inside(X + bandW, width)) && (inside(Y, height) || inside(Y + bandH, height));
  // Source and destination are the same, so a band uncovers the picture in place.
  srcRect = dstRect = onScreen ? r : Rect{};
  X += dx;
  Y += dy;
  return more;
}

bool slideFrameStep(TransitionWorker& thread, std::span<SlideAnimator> slides,
                    std::span<FoldAnimator> folds) {
  bool more = false;
  // Every animator steps every frame, so no short-circuit on `more`.
  for (SlideAnimator& slide : slides.first(std::min(slides.size(), kMaxSlides))) {
    const bool stepped = slide.step();
    more = more || stepped;
    if (slide.srcRect == Rect{}) continue;
    thread.srcRect = slide.srcRect;
    thread.dstRect = slide.dstRect;
    if (slide.sourceBitmap == &thread.oldImage)
      thread.presentOld();
    else
      thread.presentNew();
  }
  for (FoldAnimator& fold : folds.first(std::min(folds.size(), kMaxSlideFolds))) {
    const bool stepped = fold.step();
    more = more || stepped;
    if (fold.srcRect == Rect{}) continue;
    thread.srcRect = fold.srcRect;
    thread.dstRect = fold.dstRect;
    thread.presentNew();
  }
  return more;
}

bool foldFrameStep(TransitionWorker& thread, std::span<FoldAnimator> folds) {
  bool more = false;
  for (FoldAnimator& fold : folds.first(std::min(folds.size(), kMaxFolds))) {
    const bool stepped = fold.step();
    more = more || stepped;
    thread.srcRect = fold.srcRect;
    thread.dstRect = fold.dstRect;
    thread.presentNew();
  }
  return more;
}

}  // namespace show
