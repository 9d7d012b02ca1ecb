// EffectId 103-114: the new image, or its halves or quarters, drawn squeezed into rectangles
// that grow from a point or an edge until each part stands at its own place. Only the
// rectangles just drawn are presented, so the rest of the screen keeps the old picture.
#include <algorithm>
#include <array>

#include "graphics/Arith.h"
#include "graphics/NearestStretch.h"
#include "transitions/Families.h"
#include "transitions/TransitionEngine.h"
#include "transitions/Zoom.h"

namespace show {

void TZoom::Init(double x, double y, double width, double height, int steps, double dL, double dT, double dR,
                 double dB, const Rect& source) {
  X = x;
  Y = y;
  Width = width;
  Height = height;
  Steps = steps;
  DL = dL;
  DT = dT;
  DR = dR;
  DB = dB;
  SrcRect = source;
  DstRect = Rect{};
}

bool TZoom::Step() {
  if (Steps <= 0) return false;
  --Steps;
  X += DL;
  Y += DT;
  Width += DR - DL;
  Height += DB - DT;
  DstRect = Rect(Round(X), Round(Y), Round(X + Width), Round(Y + Height));
  return Steps > 0;
}

void ZoomEffects(TTransThread& thread, int kind) {
  const int n = std::max(thread.StepCount(), 1);
  const double W = thread.Width, H = thread.Height, N = n;
  const int w = thread.Width, h = thread.Height;
  const Rect whole(0, 0, w, h);
  std::array<TZoom, 4> zooms;
  int count = 1;
  TZoom& z = zooms[0];
  switch (kind) {
    case 1:
      z.Init(w / 2, h / 2, 0, 0, n, -W / (2 * N), -H / (2 * N), W / (2 * N), H / (2 * N), whole);
      break;
    case 2:
      z.Init(0, 0, 0, 0, n, 0, 0, W / N, H / N, whole);
      break;
    case 3:
      z.Init(W, 0, 0, 0, n, -W / N, 0, 0, H / N, whole);
      break;
    case 4:
      z.Init(0, H, 0, 0, n, 0, -H / N, W / N, 0, whole);
      break;
    case 5:
      z.Init(W, H, 0, 0, n, -W / N, -H / N, 0, 0, whole);
      break;
    case 6:
      z.Init(0, 0, 0, H, n, 0, 0, W / N, 0, whole);
      break;
    case 7:
      z.Init(0, 0, W, 0, n, 0, 0, 0, H / N, whole);
      break;
    case 8:
      z.Init(W, 0, 0, H, n, -W / N, 0, 0, 0, whole);
      break;
    case 9:
      z.Init(0, H, W, 0, n, 0, -H / N, 0, 0, whole);
      break;
    case 10:
      z.Init(0, 0, 0, H, n, 0, 0, W / (2 * N), 0, Rect(0, 0, w / 2, h));
      zooms[1].Init(W, 0, 0, H, n, -W / (2 * N), 0, 0, 0, Rect(w / 2, 0, w, h));
      count = 2;
      break;
    case 11:
      z.Init(0, 0, W, 0, n, 0, 0, 0, H / (2 * N), Rect(0, 0, w, h / 2));
      zooms[1].Init(0, H, W, 0, n, 0, -H / (2 * N), 0, 0, Rect(0, h / 2, w, h));
      count = 2;
      break;
    case 12: {
      const double dx = W / (4 * N), dy = H / (4 * N);
      const int qx = w / 4, qy = h / 4, mx = w / 2, my = h / 2;
      zooms[0].Init(qx, qy, 0, 0, n, -dx, -dy, dx, dy, Rect(0, 0, mx, my));
      zooms[1].Init(qx + mx, qy, 0, 0, n, -dx, -dy, dx, dy, Rect(mx, 0, w, my));
      zooms[2].Init(qx, qy + my, 0, 0, n, -dx, -dy, dx, dy, Rect(0, my, mx, h));
      zooms[3].Init(qx + mx, qy + my, 0, 0, n, -dx, -dy, dx, dy, Rect(mx, my, w, h));
      count = 4;
      break;
    }
    default:
      return;
  }

  for (;;) {
    thread.FrameStart = thread.TickCount();
    bool stepsLeft = false;
    std::array<StretchPart, 4> parts;
    for (int k = 0; k < count; ++k) {
      TZoom& zoom = zooms[std::size_t(k)];
      stepsLeft |= zoom.Step();
      parts[std::size_t(k)] = {zoom.DstRect, zoom.SrcRect};
    }
    // The parts side by side are squeezed in one sweep down the rows, then presented one
    // by one.
    stretchNearest(thread.Work, thread.NewImage,
                   std::span<const StretchPart>(parts.data(), std::size_t(count)));
    for (int k = 0; k < count; ++k) {
      thread.SrcRect = thread.DstRect = zooms[std::size_t(k)].DstRect;
      thread.PresentWork();
    }
    // The last frame, with every part in place, needs no wait after it.
    if (!stepsLeft || thread.Aborted()) break;
    thread.WaitFrame();
  }
}

}  // namespace show
