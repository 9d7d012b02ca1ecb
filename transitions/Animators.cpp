#include "transitions/Animators.h"

#include <algorithm>

#include "graphics/Arith.h"
#include "transitions/TransitionEngine.h"

namespace show {

namespace {
constexpr std::size_t kMaxSlides = 40;
constexpr std::size_t kMaxSlideFolds = 2;
constexpr std::size_t kMaxFolds = 40;

Rect ordered(int x1, int y1, int x2, int y2) {
  return Rect{x1, y1, x2, y2}.normalized();
}

// One axis of TSlide::Step: the destination and source ends of a picture shifted by offset
// inside [lo, hi], and whether any of it is still inside.
struct Extent {
  int dst1, dst2, src1, src2;
  bool visible;
};
Extent slideExtent(double offset, int lo, int hi) {
  if (offset >= 0) {
    const int a = Round(offset + lo);
    return {a, hi, lo, lo + hi - a, a <= hi};
  }
  const int a = Round(offset + hi);
  return {lo, a, lo + hi - a, hi, a >= lo};
}
}  // namespace

void TSlide::Init(int x, int y, int steps, double dx, double dy, int left, int top, int right, int bottom,
                  Surface& canvas, const Bitmap32& bitmap) {
  X = x;
  Y = y;
  Steps = steps;
  DX = dx;
  DY = dy;
  Left = left;
  Top = top;
  Right = right;
  Bottom = bottom;
  Canvas = &canvas;
  Bitmap = &bitmap;
  Width = bitmap.width();
  Height = bitmap.height();
}

bool TSlide::Step() {
  if (Steps <= 0) return false;
  --Steps;
  X += DX;
  Y += DY;
  const Extent h = slideExtent(X, Left, Right);
  const Extent v = slideExtent(Y, Top, Bottom);
  if (h.visible && v.visible) {
    DstRect = ordered(h.dst1, v.dst1, h.dst2, v.dst2);
    SrcRect = ordered(h.src1, v.src1, h.src2, v.src2);
  } else {
    DstRect = SrcRect = Rect{};
  }
  return Steps > 0;
}

void TFold::Init(int x, int y, int bandW, int bandH, int steps, double dx, double dy, Surface& canvas,
                 const Bitmap32& bitmap) {
  X = x;
  Y = y;
  BandW = bandW;
  BandH = bandH;
  Steps = steps;
  DX = dx;
  DY = dy;
  Canvas = &canvas;
  Bitmap = &bitmap;
  Width = bitmap.width();
  Height = bitmap.height();
}

bool TFold::Step() {
  if (Steps <= 0) return false;
  --Steps;
  const bool more = Steps > 0;
  Rect r{Round(std::min(X, X + BandW)), Round(std::min(Y, Y + BandH)), Round(std::max(X, X + BandW)),
         Round(std::max(Y, Y + BandH))};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, Width);
  r.bottom = std::min(r.bottom, Height);
  // A band counts as on screen only when one of its ends is inside the image on each axis,
  // so a band wider than the image with both ends outside shows nothing.
  const auto inside = [](double v, int size) { return v >= 0 && v <= size; };
  const bool onScreen =
      (inside(X, Width) || inside(X + BandW, Width)) && (inside(Y, Height) || inside(Y + BandH, Height));
  SrcRect = DstRect = onScreen ? r : Rect{};
  X += DX;
  Y += DY;
  return more;
}

bool SlideFrameStep(TTransThread& thread, std::span<TSlide> slides, std::span<TFold> folds) {
  bool more = false;
  // Every animator steps every frame, so no short-circuit on `more`.
  for (TSlide& slide : slides.first(std::min(slides.size(), kMaxSlides))) {
    const bool stepped = slide.Step();
    more = more || stepped;
    if (slide.SrcRect == Rect{}) continue;
    thread.SrcRect = slide.SrcRect;
    thread.DstRect = slide.DstRect;
    if (slide.Bitmap == &thread.OldImage)
      thread.PresentOld();
    else
      thread.PresentNew();
  }
  for (TFold& fold : folds.first(std::min(folds.size(), kMaxSlideFolds))) {
    const bool stepped = fold.Step();
    more = more || stepped;
    if (fold.SrcRect == Rect{}) continue;
    thread.SrcRect = fold.SrcRect;
    thread.DstRect = fold.DstRect;
    thread.PresentNew();
  }
  return more;
}

bool FoldFrameStep(TTransThread& thread, std::span<TFold> folds) {
  bool more = false;
  for (TFold& fold : folds.first(std::min(folds.size(), kMaxFolds))) {
    const bool stepped = fold.Step();
    more = more || stepped;
    thread.SrcRect = fold.SrcRect;
    thread.DstRect = fold.DstRect;
    thread.PresentNew();
  }
  return more;
}

}  // namespace show
