// EffectId 77-95: the new image is uncovered through unions of triangles - corner unfolds,
// propellers, clock hands, a star, wipers, a grid of triangles, quarter turns and diamonds.
// Every frame paints its whole region again; Work keeps the earlier ones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "graphics/Arith.h"
#include "transitions/Families.h"
#include "transitions/ShapeFrames.h"
#include "transitions/TransitionEngine.h"

namespace show {

namespace {

Region T(Vertex p1, Vertex p2, Vertex p3) {
  const Vertex pts[3] = {p1, p2, p3};
  return Region::polygon(pts, FillRule::Winding);
}

Region unite(std::initializer_list<Region> parts) {
  Region r;
  for (const Region& p : parts) r.unite(p);
  return r;
}

// Ceiling of the real quotient num / den, num formed in 64-bit integers first.
int C(std::int64_t num, int den) {
  return ceilToInt(double(num) / den);
}

// The clock hands: the wedge of the quarter that frame i falls in.
Region clockFrame(bool clockwise, int i, int W, int H, int n, Vertex c) {
  const double q = n / 4.0;
  auto along = [&](int side, double start) { return ceilToInt(4.0 * side * (i - start) / n); };
  if (clockwise) {
    if (i <= q) return T({0, 0}, c, {along(W, 0), 0});
    if (i <= 2 * q) return T({W, 0}, c, {W, along(H, q)});
    if (i <= 3 * q) return T({W, H}, c, {W - along(W, 2 * q), H});
    return T({0, H}, c, {0, H - along(H, 3 * q)});
  }
  if (i <= q) return T({0, 0}, c, {0, along(H, 0)});
  if (i <= 2 * q) return T({0, H}, c, {along(W, q), H});
  if (i <= 3 * q) return T({W, H}, c, {W, H - along(H, 2 * q)});
  return T({W, 0}, c, {W - along(W, 3 * q), 0});
}

// The star's triangles jump by one radian per frame. Its vertical offset is cx and its
// reaches are swapped (H across, W down): that is how the effect has always looked.
Region chaosStarFrame(int i, int n, int cx, int cy, int W, int H) {
  const double rx = double(H) * i / n, ry = double(W) * i / n;
  const double half = std::numbers::pi / 2;
  const Vertex p{roundHalfEven(std::cos(double(i)) * rx) + cx, roundHalfEven(std::sin(double(i)) * ry) + cx};
  const Vertex q{roundHalfEven(std::cos(i + half) * rx) + cx, roundHalfEven(std::sin(i + half) * ry) + cx};
  return T({cx, cy}, p, q);
}

// The 49 triangles are rasterised as one winding polygon instead of 48 region unions,
// which cost tens of milliseconds a frame at 1080p. Each triangle is walked from its first
// vertex and back to it, then a bridge leads to the next one's first vertex; the bridges
// are walked back at the end, so every bridge edge is passed once each way and adds
// nothing to the winding number. All triangles turn the same way, so the non-zero winding
// fill is exactly their union.
Region trianglesFrame(int i, int W, int H, int n) {
  const int count = ceilToInt(n / 2.0);
  const int h = ceilToInt(double(H) * i / count / 3), w = ceilToInt(double(W) * i / count / 3);
  if (h == 0 || w == 0) return {};
  std::vector<Vertex> outline;
  std::vector<Vertex> anchors;
  outline.reserve(49 * 4 + 48);
  anchors.reserve(49);
  for (int k = 0; k <= 6; ++k) {
    const int y0 = int(std::int64_t(k) * H / 6);
    for (int j = 0; j <= 6; ++j) {
      const int x0 = int(std::int64_t(j) * W / 6);
      outline.insert(outline.end(), {{x0, y0}, {x0, y0 + h}, {x0 + w, y0}, {x0, y0}});
      anchors.push_back({x0, y0});
    }
  }
  // Back over the bridges; the polygon's closing edge takes the last one to the start.
  for (std::size_t k = anchors.size() - 1; k-- > 1;) outline.push_back(anchors[k]);
  return Region::polygon(outline, FillRule::Winding);
}

// A hand pivoting on a corner; its free end has travelled e = (W + H) i / n along two
// edges. The frame in which it passes the corner paints the whole first half.
Region quarterClockFrame(int kind, int i, int W, int H, int n) {
  const double e = double(std::int64_t(W + H) * i) / n;
  const int t = ceilToInt(e);
  const int tPrev = C(std::int64_t(W + H) * (i - 1), n);
  switch (kind) {
    case 12:
      if (t <= W) return T({0, 0}, {0, H}, {t, 0});
      if (tPrev <= W) return T({0, 0}, {0, H}, {W, 0});
      return T({W, 0}, {0, H}, {W, ceilToInt(e - W)});
    case 13:
      if (t <= H) return T({W, H}, {0, H}, {W, H - t});
      if (tPrev <= H) return T({0, H}, {W, H}, {W, 0});
      return T({W, 0}, {0, H}, {W - ceilToInt(e - H), 0});
    case 14:
      if (t <= W) return T({W, H}, {W, 0}, {W - t, H});
      if (tPrev <= W) return T({W, H}, {W, 0}, {0, H});
      return T({0, H}, {W, 0}, {0, H - ceilToInt(e - W)});
    default:  // 15
      if (t <= H) return T({0, 0}, {W, 0}, {0, t});
      if (tPrev <= H) return T({W, 0}, {0, 0}, {0, H});
      return T({0, H}, {W, 0}, {ceilToInt(e - H), H});
  }
}

}  // namespace

int trianglesFrameValue(int i, int steps) {
  const int n = std::max(steps, 1);
  return i > ceilToInt(n / 2.0) ? n + 1 : i;
}

Region polygonFrame(int kind, int i, int W, int H, int steps) {
  const int n = std::max(steps, 1);
  const int cx = W / 2, cy = H / 2;
  const Vertex c{cx, cy};
  const int a = C(std::int64_t(W) * i, n), b = C(std::int64_t(H) * i, n);
  const int A = C(2 * std::int64_t(W) * i, n), B = C(2 * std::int64_t(H) * i, n);

  switch (kind) {
    case 1:
      return T({0, 0}, {0, B}, {A, 0});
    case 2:
      return T({W, 0}, {W, B}, {W - A, 0});
    case 3:
      return T({W, H}, {W, H - B}, {W - A, H});
    case 4:
      return T({0, H}, {0, H - B}, {A, H});
    case 5:
      return unite(
          {T({0, 0}, c, {a, 0}), T({0, H}, c, {0, H - b}), T({W, H}, c, {W - a, H}), T({W, 0}, c, {W, b})});
    case 6:
      return unite(
          {T({W, 0}, c, {W - a, 0}), T({0, 0}, c, {0, b}), T({0, H}, c, {a, H}), T({W, H}, c, {W, H - b})});
    case 7:
      return clockFrame(true, i, W, H, n, c);
    case 8:
      return clockFrame(false, i, W, H, n, c);
    case 9:
      return chaosStarFrame(i, n, cx, cy, W, H);
    case 10:
      return unite({T({0, 0}, {0, H}, {a, H - b}), T({W, H}, {W, 0}, {W - a, b})});
    case 11:
      return trianglesFrame(i, W, H, n);
    case 12:
    case 13:
    case 14:
    case 15:
      return quarterClockFrame(kind, i, W, H, n);
    case 16:
      return unite({T({0, 0}, {0, b}, {a, 0}), T({W, 0}, {W, b}, {W - a, 0}),
                    T({W, H}, {W, H - b}, {W - a, H}), T({0, H}, {0, H - b}, {a, H})});
    case 17:
      return unite({T(c, {cx, cy - b}, {cx - a, cy}), T(c, {cx, cy - b}, {cx + a, cy}),
                    T(c, {cx, cy + b}, {cx + a, cy}), T(c, {cx, cy + b}, {cx - a, cy})});
    case 18:
      return unite({T({0, 0}, {0, b}, {a, 0}), T({W, H}, {W, H - b}, {W - a, H})});
    case 19:
      return unite({T({W, 0}, {W, b}, {W - a, 0}), T({0, H}, {0, H - b}, {a, H})});
    default:
      return {};
  }
}

void polygonEffects(TransitionWorker& thread, int kind) {
  const int n = std::max(thread.stepCount(), 1);
  draw(thread.work, 0, 0, thread.oldImage);
  RegionFramePainter painter;
  for (int i = 0; i <= n && !thread.aborted(); ++i) {
    thread.frameStart = thread.tickCount();
    // "Triangles" closes its grid by ceil(n / 2) and then shows one last, larger frame.
    const int value = kind == 11 ? trianglesFrameValue(i, n) : i;
    painter.frame(thread, polygonFrame(kind, value, thread.width, thread.height, n));
    thread.waitFrame();
    if (value > n) break;
  }
}

}  // namespace show
