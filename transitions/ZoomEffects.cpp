// EffectId 103-114: the new image, or its halves or quarters, drawn squeezed into rectangles
// that grow from a point or an edge until each part stands at its own place. Only the
// rectangles just drawn are shown, so the rest of the screen keeps the old picture.
#include <algorithm>
#include <array>

#include "graphics/Arith.h"
#include "graphics/NearestStretch.h"
#include "transitions/Families.h"
#include "transitions/TransitionEngine.h"
#include "transitions/Zoom.h"

namespace show {

void ZoomAnimator::init(double x, double y, double width, double height, int steps, double dL, double dT,
                        double dR, double dB, const Rect& source) {
  X = x;
  Y = y;
  this->width = width;
  this->height = height;
  Steps = steps;
  dl = dL;
  dt = dT;
  dr = dR;
  db = dB;
  srcRect = source;
  dstRect = Rect{};
}

bool ZoomAnimator::step() {
  if (Steps <= 0) return false;
  --Steps;
  X += dl;
  Y += dt;
  width += dr - dl;
  height += db - dt;
  dstRect = Rect(roundHalfEven(X), roundHalfEven(Y), roundHalfEven(X + width), roundHalfEven(Y + height));
  return Steps > 0;
}

namespace {

// The parts side by side are squeezed straight into the screen in one sweep down the rows
// (in bands on every core), then each part's rectangle is shown.
struct ZoomFrame final : FramePainter {
  const Bitmap32& newImage;
  std::array<StretchPart, 4> parts;
  std::array<Rect, 4> shown;
  std::size_t count = 0;
  NearestStretchPlan plan;

  explicit ZoomFrame(const Bitmap32& newImage) : newImage(newImage) {}

  void prepare(Bitmap32& screen) override {
    plan.prepare(screen, newImage, std::span<const StretchPart>(parts.data(), count));
  }
  void paint(Bitmap32& screen, int top, int bottom) override { plan.draw(screen, newImage, top, bottom); }
};

}  // namespace

void zoomEffects(TransitionWorker& thread, int kind) {
  const int n = std::max(thread.stepCount(), 1);
  const double W = thread.width, H = thread.height, N = n;
  const int w = thread.width, h = thread.height;
  const Rect whole(0, 0, w, h);
  std::array<ZoomAnimator, 4> zooms;
  int count = 1;
  ZoomAnimator& z = zooms[0];
  switch (kind) {
    case 1:
      z.init(w / 2, h / 2, 0, 0, n, -W / (2 * N), -H / (2 * N), W / (2 * N), H / (2 * N), whole);
      break;
    case 2:
      z.init(0, 0, 0, 0, n, 0, 0, W / N, H / N, whole);
      break;
    case 3:
      z.init(W, 0, 0, 0, n, -W / N, 0, 0, H / N, whole);
      break;
    case 4:
      z.init(0, H, 0, 0, n, 0, -H / N, W / N, 0, whole);
      break;
    case 5:
      z.init(W, H, 0, 0, n, -W / N, -H / N, 0, 0, whole);
      break;
    case 6:
      z.init(0, 0, 0, H, n, 0, 0, W / N, 0, whole);
      break;
    case 7:
      z.init(0, 0, W, 0, n, 0, 0, 0, H / N, whole);
      break;
    case 8:
      z.init(W, 0, 0, H, n, -W / N, 0, 0, 0, whole);
      break;
    case 9:
      z.init(0, H, W, 0, n, 0, -H / N, 0, 0, whole);
      break;
    case 10:
      z.init(0, 0, 0, H, n, 0, 0, W / (2 * N), 0, Rect(0, 0, w / 2, h));
      zooms[1].init(W, 0, 0, H, n, -W / (2 * N), 0, 0, 0, Rect(w / 2, 0, w, h));
      count = 2;
      break;
    case 11:
      z.init(0, 0, W, 0, n, 0, 0, 0, H / (2 * N), Rect(0, 0, w, h / 2));
      zooms[1].init(0, H, W, 0, n, 0, -H / (2 * N), 0, 0, Rect(0, h / 2, w, h));
      count = 2;
      break;
    case 12: {
      const double dx = W / (4 * N), dy = H / (4 * N);
      const int qx = w / 4, qy = h / 4, mx = w / 2, my = h / 2;
      zooms[0].init(qx, qy, 0, 0, n, -dx, -dy, dx, dy, Rect(0, 0, mx, my));
      zooms[1].init(qx + mx, qy, 0, 0, n, -dx, -dy, dx, dy, Rect(mx, 0, w, my));
      zooms[2].init(qx, qy + my, 0, 0, n, -dx, -dy, dx, dy, Rect(0, my, mx, h));
      zooms[3].init(qx + mx, qy + my, 0, 0, n, -dx, -dy, dx, dy, Rect(mx, my, w, h));
      count = 4;
      break;
    }
    default:
      return;
  }

  ZoomFrame frame(thread.newImage);
  for (;;) {
    thread.frameStart = thread.tickCount();
    bool stepsLeft = false;
    for (int k = 0; k < count; ++k) {
      ZoomAnimator& zoom = zooms[std::size_t(k)];
      stepsLeft |= zoom.step();
      frame.parts[std::size_t(k)] = {zoom.dstRect, zoom.srcRect};
      frame.shown[std::size_t(k)] = zoom.dstRect;
    }
    frame.count = std::size_t(count);
    thread.presentPainted(frame, std::span<const Rect>(frame.shown.data(), frame.count));
    // The last frame, with every part in place, needs no wait after it.
    if (!stepsLeft || thread.aborted()) break;
    thread.waitFrame();
  }
}

}  // namespace show
