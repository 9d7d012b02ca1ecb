// EffectId 1-22: the new image, cut into one, two, four, ten or twenty regions, slides into
// each region from outside it ("Door Open": the old halves slide apart while two bands wipe
// the new image in behind them). Each kind only sets up SlideAnimator/FoldAnimator animators; the frame
// loop is the slide family's.
#include <vector>

#include "graphics/Arith.h"
#include "transitions/Animators.h"
#include "transitions/Families.h"
#include "transitions/TransitionEngine.h"

namespace show {

void slideEffects(TransitionWorker& t, int kind) {
  const int W = t.width, H = t.height, S = t.stepCount();
  const int w2 = W / 2, h2 = H / 2, q = S / 4;
  const double wd = W, hd = H;
  const auto xL = [&](int k) { return (W * (k - 1)) / 10; };
  const auto xR = [&](int k) { return (W * k) / 10; };
  const auto yT = [&](int r) { return (H * (r - 1)) / 10; };
  const auto yB = [&](int r) { return (H * r) / 10; };

  std::vector<SlideAnimator> slides;
  std::vector<FoldAnimator> folds;
  slides.reserve(20);
  const auto slide = [&](int l, int tp, int r, int b, int x, int y, double dx, double dy, int steps,
                         const Bitmap32& bitmap) {
    slides.emplace_back().init(x, y, steps, dx, dy, l, tp, r, b, t.targetSurface, bitmap);
  };
  const Bitmap32& incoming = t.newImage;
  const Bitmap32& outgoing = t.oldImage;

  switch (kind) {
    case 1:
      slide(0, 0, W, H, -W, -H, wd / S, hd / S, S, incoming);
      break;
    case 2:
      slide(0, 0, W, H, W, -H, -wd / S, hd / S, S, incoming);
      break;
    case 3:
      slide(0, 0, W, H, W, H, -wd / S, -hd / S, S, incoming);
      break;
    case 4:
      slide(0, 0, W, H, -W, H, wd / S, -hd / S, S, incoming);
      break;
    case 5:
      slide(0, 0, W, H, -W, 0, wd / S, 0, S, incoming);
      break;
    case 6:
      slide(0, 0, W, H, W, 0, -wd / S, 0, S, incoming);
      break;
    case 7:
      slide(0, 0, W, H, 0, H, 0, -hd / S, S, incoming);
      break;
    case 8:
      slide(0, 0, W, H, 0, -H, 0, hd / S, S, incoming);
      break;
    case 9:  // "Door Close"
      slide(0, 0, w2, H, -w2, 0, wd / S / 2, 0, S, incoming);
      slide(w2, 0, W, H, w2, 0, -wd / S / 2, 0, S, incoming);
      break;
    case 10: {  // "Door Open": the halves start one increment out, so frame 1 shows them unmoved
      const int start = roundHalfEven(wd / S / 2);
      slide(0, 0, w2, H, start, 0, -wd / S / 2, 0, S, outgoing);
      slide(w2, 0, W, H, -start, 0, wd / S / 2, 0, S, outgoing);
      const int band = ceilToInt(wd / S / 2);
      folds.emplace_back().init(w2 - 1, 0, band, H, S, wd / S / 2, 0, t.targetSurface, incoming);
      folds.emplace_back().init(w2 + 1, 0, -band, H, S + 1, -wd / S / 2, 0, t.targetSurface, incoming);
      break;
    }
    case 11:  // "Close From Corners"
      slide(0, 0, w2, h2, -w2, -h2, wd / S / 2, hd / S / 2, S, incoming);
      slide(w2, 0, W, h2, w2, -h2, -wd / S / 2, hd / S / 2, S, incoming);
      slide(0, h2, w2, H, -w2, h2, wd / S / 2, -hd / S / 2, S, incoming);
      slide(w2, h2, W, H, w2, h2, -wd / S / 2, -hd / S / 2, S, incoming);
      break;
    case 12:  // "Iris Close"
      slide(0, 0, w2, h2, -w2, 0, wd / S / 2, 0, S, incoming);
      slide(w2, 0, W, h2, 0, -h2, 0, hd / S / 2, S, incoming);
      slide(0, h2, w2, H, 0, h2, 0, -hd / S / 2, S, incoming);
      slide(w2, h2, W, H, w2, 0, -wd / S / 2, 0, S, incoming);
      break;
    case 13:  // "Sliding Jaws Vertical": odd columns from above, then even ones from below
      for (int k = 1; k <= 9; k += 2) slide(xL(k), 0, xR(k), H, 0, -H, 0, hd / S, S, incoming);
      for (int k = 2; k <= 10; k += 2) slide(xL(k), 0, xR(k), H, 0, H, 0, -hd / S, S, incoming);
      break;
    case 14:  // "Falling Columns"
      for (int k = 1; k <= 10; ++k)
        slide(xL(k), 0, xR(k), H, 0, roundHalfEven(0.75 * H * (k - 1) - H * k), 0, hd / S, S + (k - 1) * q,
              incoming);
      break;
    case 15:  // "Sliding Jaws Horizontal"
      for (int r = 1; r <= 9; r += 2) slide(0, yT(r), W, yB(r), -W, 0, wd / S, 0, S, incoming);
      for (int r = 2; r <= 10; r += 2) slide(0, yT(r), W, yB(r), W, 0, -wd / S, 0, S, incoming);
      break;
    case 16:  // "Sliding Columns" (rows, as the name has always been)
      for (int r = 1; r <= 10; ++r)
        slide(0, yT(r), W, yB(r), roundHalfEven(0.75 * W * (r - 1) - W * r), 0, wd / S, 0, S + (r - 1) * q,
              incoming);
      break;
    case 17:  // "Vertical Two Part Slide"
      slide(0, 0, w2, H, 0, -H, 0, hd / S, S, incoming);
      slide(w2, 0, W, H, 0, H, 0, -hd / S, S, incoming);
      break;
    case 18:  // "Horizontal Two Part Slide"
      slide(0, 0, W, h2, -W, 0, wd / S, 0, S, incoming);
      slide(0, h2, W, H, W, 0, -wd / S, 0, S, incoming);
      break;
    case 19:  // "Sliding Columns From Sides": each row in two parts meeting on a diagonal
      for (int r = 1; r <= 10; ++r)
        slide(0, yT(r), roundHalfEven(W - W * 0.1 * (r - 1)), yB(r),
              roundHalfEven(0.75 * W * (r - 1) - W * r), 0, wd / S, 0, S + (r - 1) * q, incoming);
      for (int j = 1; j <= 10; ++j)
        slide(roundHalfEven(W * 0.1 * j), (H * (10 - j)) / 10, W, (H * (11 - j)) / 10,
              roundHalfEven(W * j - 0.75 * W * (j - 1)), 0, -wd / S, 0, S + (j - 1) * q, incoming);
      break;
    case 20:  // "Sliding Columns From Up & Bottom": the lower parts overlap the upper by a row
      for (int k = 1; k <= 10; ++k)
        slide(xL(k), 0, xR(k), roundHalfEven(H - H * 0.1 * (k - 1)), 0,
              roundHalfEven(0.75 * H * (k - 1) - H * k), 0, hd / S, S + (k - 1) * q, incoming);
      for (int j = 1; j <= 10; ++j)
        slide((W * (10 - j)) / 10, roundHalfEven(H * 0.1 * j) - 1, (W * (11 - j)) / 10, H, 0,
              roundHalfEven(H * j - 0.75 * H * (j - 1)), 0, -hd / S, S + (j - 1) * q, incoming);
      break;
    case 21:  // "Blinds Slide Right"
      for (int k = 1; k <= 10; ++k)
        slide(xL(k), 0, xR(k), H, -ceilToInt(wd / 10), 0, wd / 10 / S, 0, S, incoming);
      break;
    case 22:  // "Blinds Slide Left"
      for (int k = 1; k <= 10; ++k)
        slide(xL(k), 0, xR(k), H, ceilToInt(wd / 10), 0, -wd / 10 / S, 0, S, incoming);
      break;
    default:
      return;
  }

  t.frameStart = t.tickCount();
  for (;;) {
    const bool more = slideFrameStep(t, slides, folds);
    if (!more || t.aborted()) break;
    t.waitFrame();
    t.frameStart = t.tickCount();
  }
}

}  // namespace show
