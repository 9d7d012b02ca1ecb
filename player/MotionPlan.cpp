#include "player/MotionPlan.h"

#include <algorithm>
#include <cmath>

#include "player/Random.h"

namespace show {

namespace {

// Never closer than this many screen pixels per picture pixel: past it a photo looks soft.
constexpr double kSharpest = 1.25;
// A picture that cannot take the whole largest zoom without going soft zooms this much at
// most, so that it never lingers at the edge of its sharpness.
constexpr double kSmallPictureZoom = 1.1;
// Below this zoom the motion would be a barely visible creep: the picture stays still.
constexpr double kLeastZoom = 1.01;
// Picture shape / screen shape within these bounds: the picture fills the screen, cropped.
constexpr double kCloseShape = 1.43;
// A panorama: at least this much wider (or taller) than the screen, and at least 2:1.
constexpr double kPanoramaShape = 1.6;
constexpr double kPanoramaAspect = 2.0;
// Faces are kept in frame with a margin around the detector's box.
constexpr double kFaceGrowth = 1.15;

struct Span {
  double lo = 0;
  double hi = 0;
};

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// A window of the screen's shape by its centre and width.
struct Window {
  double cx = 0, cy = 0, w = 0;
};

// Everything the plan needs about one request, worked out once.
struct Frame {
  double pw = 0, ph = 0;  // picture
  double aspect = 1;      // screen width / height
  double screenW = 0;
  Box faces;  // the union of the grown faces, clipped; empty without faces
  std::vector<Box> each;

  [[nodiscard]] double heightOf(double w) const { return w / aspect; }
  [[nodiscard]] double fitWidth() const { return std::max(pw, ph * aspect); }
  [[nodiscard]] double coverWidth() const { return std::min(pw, ph * aspect); }
  // The narrowest window that holds every face.
  [[nodiscard]] double faceWidth() const {
    return faces.empty() ? 0 : std::max(faces.x1 - faces.x0, (faces.y1 - faces.y0) * aspect);
  }
};

SourceRect rectOf(const Frame& f, const Window& win) {
  const double h = f.heightOf(win.w);
  return {win.cx - win.w / 2, win.cy - h / 2, win.w, h};
}

// The centres along one axis that keep the picture's edges outside the window (window
// smaller than the picture) or the whole picture inside it (window larger).
Span pictureSpan(double size, double extent) {
  return {std::min(extent / 2, size - extent / 2), std::max(extent / 2, size - extent / 2)};
}

// The centres along one axis that keep [lo, hi] inside a window of `extent`.
Span faceSpan(double lo, double hi, double extent) {
  return {hi - extent / 2, lo + extent / 2};
}

double clampTo(double v, Span s) {
  return std::clamp(v, s.lo, std::max(s.lo, s.hi));
}

// Moves a window of the given width as close as it can to the wanted centre, keeping to
// the picture where it can and to the faces always: faces win over a filled screen.
Window place(const Frame& f, double w, double cx, double cy) {
  const double h = f.heightOf(w);
  cx = clampTo(cx, pictureSpan(f.pw, w));
  cy = clampTo(cy, pictureSpan(f.ph, h));
  if (!f.faces.empty()) {
    cx = clampTo(cx, faceSpan(f.faces.x0, f.faces.x1, w));
    cy = clampTo(cy, faceSpan(f.faces.y0, f.faces.y1, h));
  }
  return {cx, cy, w};
}

// How far the window may close in on a window of baseWidth, by the sharpness rule.
double allowedZoom(const MotionRequest& r, const Frame& f, double baseWidth) {
  const double wanted = std::clamp(r.largestZoomPercent, 100, 150) / 100.0;
  const double sharpLimit = baseWidth * kSharpest / f.screenW;
  double zoom = wanted;
  if (sharpLimit < wanted) zoom = std::min(sharpLimit, kSmallPictureZoom);
  return zoom < kLeastZoom ? 1.0 : zoom;
}

// The share of the allowed travel that the speed option asks for (1 slow .. 10 fast).
double travelShare(const MotionRequest& r) {
  return std::clamp(0.3 + 0.1 * std::clamp(r.speed, 1, 10), 0.4, 1.0);
}

// Where the eye goes: the faces when there are any, otherwise the most salient part of the
// reduced copy, otherwise the picture's middle. In picture pixels.
void pointOfInterest(const MotionRequest& r, const Frame& f, double& x, double& y);

// The cheap saliency: on a coarse grid of the reduced copy, how far each cell's colour is
// from the picture's mean colour plus how much detail it holds, smoothed over its
// neighbours; the best cell's centre wins. Flat skies and walls lose to what stands out.
bool salientPoint(const Bitmap32& reduced, double& fx, double& fy) {
  constexpr int kGrid = 16;
  const int w = reduced.width(), h = reduced.height();
  if (w < kGrid || h < kGrid) return false;
  double sum[kGrid][kGrid][3] = {};
  double detail[kGrid][kGrid] = {};
  int count[kGrid][kGrid] = {};
  double mean[3] = {};
  for (int y = 0; y < h; ++y) {
    const Pixel* row = reduced.scanLine(y);
    const int gy = y * kGrid / h;
    for (int x = 0; x < w; ++x) {
      const int gx = x * kGrid / w;
      const Pixel p = row[x];
      const double c[3] = {double((p >> 16) & 255), double((p >> 8) & 255), double(p & 255)};
      for (int k = 0; k < 3; ++k) {
        sum[gy][gx][k] += c[k];
        mean[k] += c[k];
      }
      if (x + 1 < w) {
        const Pixel q = row[x + 1];
        detail[gy][gx] += std::abs(int((p >> 8) & 255) - int((q >> 8) & 255));
      }
      ++count[gy][gx];
    }
  }
  for (double& m : mean) m /= double(w) * h;
  double score[kGrid][kGrid] = {};
  for (int gy = 0; gy < kGrid; ++gy) {
    for (int gx = 0; gx < kGrid; ++gx) {
      const double n = std::max(1, count[gy][gx]);
      double distance = 0;
      for (int k = 0; k < 3; ++k) distance += std::abs(sum[gy][gx][k] / n - mean[k]);
      score[gy][gx] = distance + 2 * detail[gy][gx] / n;
    }
  }
  double best = -1;
  for (int gy = 0; gy < kGrid; ++gy) {
    for (int gx = 0; gx < kGrid; ++gx) {
      double s = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (gx + dx >= 0 && gx + dx < kGrid && gy + dy >= 0 && gy + dy < kGrid)
            s += score[gy + dy][gx + dx];
      if (s > best + 1e-9) {
        best = s;
        fx = (gx + 0.5) / kGrid;
        fy = (gy + 0.5) / kGrid;
      }
    }
  }
  return best > 0;
}

void pointOfInterest(const MotionRequest& r, const Frame& f, double& x, double& y) {
  x = f.pw / 2;
  y = f.ph / 2;
  if (!f.faces.empty()) {
    x = (f.faces.x0 + f.faces.x1) / 2;
    y = (f.faces.y0 + f.faces.y1) / 2;
    return;
  }
  double fx = 0, fy = 0;
  if (r.reduced && salientPoint(*r.reduced, fx, fy)) {
    x = fx * f.pw;
    y = fy * f.ph;
  }
}

Frame frameOf(const MotionRequest& r) {
  Frame f;
  f.pw = r.pictureWidth;
  f.ph = r.pictureHeight;
  f.aspect = double(r.screenWidth) / r.screenHeight;
  f.screenW = r.screenWidth;
  for (const FaceBox& face : r.faces) {
    if (!(face.width > 0 && face.height > 0)) continue;
    const double cx = face.x + face.width / 2, cy = face.y + face.height / 2;
    const double hw = face.width * kFaceGrowth / 2, hh = face.height * kFaceGrowth / 2;
    const Box b{std::max(0.0, cx - hw), std::max(0.0, cy - hh), std::min(f.pw, cx + hw),
                std::min(f.ph, cy + hh)};
    if (b.empty()) continue;
    f.each.push_back(b);
    f.faces = f.each.size() == 1 ? b
                                 : Box{std::min(f.faces.x0, b.x0), std::min(f.faces.y0, b.y0),
                                       std::max(f.faces.x1, b.x1), std::max(f.faces.y1, b.y1)};
  }
  return f;
}

// The share of the motion during which every face is wholly visible, worst face first.
double leastFaceVisibility(const Frame& f, const Motion& m) {
  constexpr int kSamples = 64;
  double least = 1;
  for (const Box& b : f.each) {
    int seen = 0;
    for (int i = 0; i <= kSamples; ++i) {
      const SourceRect w = motionAt(m, double(i) / kSamples);
      if (w.x <= b.x0 + 1e-9 && w.x + w.width >= b.x1 - 1e-9 && w.y <= b.y0 + 1e-9 &&
          w.y + w.height >= b.y1 - 1e-9)
        ++seen;
    }
    least = std::min(least, double(seen) / (kSamples + 1));
  }
  return least;
}

// A panorama is scanned from one end to the other at the full screen height. When that
// would hide a face for more than half the motion, the window widens (bars appear) and the
// scan shortens until each face shows for at least half of it.
Motion planPanorama(const Frame& f, bool wide, bool backwards) {
  auto scanWith = [&](double w) {
    Motion m;
    const double h = f.heightOf(w);
    Window a, b;
    if (wide) {
      const Span s = pictureSpan(f.pw, w);
      a = {s.lo, f.ph / 2, w};
      b = {s.hi, f.ph / 2, w};
    } else {
      const Span s = pictureSpan(f.ph, h);
      a = {f.pw / 2, s.lo, w};
      b = {f.pw / 2, s.hi, w};
    }
    if (backwards) std::swap(a, b);
    m.start = rectOf(f, a);
    m.end = rectOf(f, b);
    m.still = m.start == m.end;
    return m;
  };
  const double full = wide ? f.ph * f.aspect : f.pw;  // the window at full screen height
  // A little over half, so that any sampling of the frames sees at least half.
  constexpr double kEnough = 0.55;
  Motion m = scanWith(full);
  if (f.each.empty() || leastFaceVisibility(f, m) >= kEnough) return m;
  double lo = full, hi = f.fitWidth();
  for (int i = 0; i < 30; ++i) {
    const double mid = (lo + hi) / 2;
    (leastFaceVisibility(f, scanWith(mid)) >= kEnough ? hi : lo) = mid;
  }
  return scanWith(hi);
}

}  // namespace

bool scansAsPanorama(const MotionRequest& r) {
  if (r.pictureWidth <= 0 || r.pictureHeight <= 0 || r.screenWidth <= 0 || r.screenHeight <= 0) return false;
  const double picture = double(r.pictureWidth) / r.pictureHeight;
  const double shape = picture / (double(r.screenWidth) / r.screenHeight);
  const bool wide = shape >= kPanoramaShape && picture >= kPanoramaAspect;
  const bool tall = shape <= 1 / kPanoramaShape && picture <= 1 / kPanoramaAspect;
  if (!wide && !tall) return false;
  // Scanned at the screen's height (or width); only where that stays sharp.
  const double scale =
      wide ? double(r.screenHeight) / r.pictureHeight : double(r.screenWidth) / r.pictureWidth;
  return scale <= kSharpest;
}

Motion planMotion(const MotionRequest& r) {
  Motion m;
  if (r.pictureWidth <= 0 || r.pictureHeight <= 0 || r.screenWidth <= 0 || r.screenHeight <= 0) return m;
  const Frame f = frameOf(r);
  Random random(r.seed ^ 0x6d6f7665u);
  const bool reverse = random(2) == 1;

  if (scansAsPanorama(r)) return planPanorama(f, f.pw / f.ph > f.aspect, reverse);

  // The window the motion opens from (or closes on): a picture shaped like the screen fills
  // it, any other shows whole. Faces that do not fit the filled screen widen it.
  const double shape = (f.pw / f.ph) / f.aspect;
  const bool close = shape <= kCloseShape && shape >= 1 / kCloseShape;
  const double baseWidth = std::max(close ? f.coverWidth() : f.fitWidth(), f.faceWidth());
  // A picture already shown past its sharpness at its widest window has nothing to give a
  // closer look or a pan: it stays still, centred (on its faces when they hold it).
  if (baseWidth * kSharpest / f.screenW < kLeastZoom) {
    m.start = m.end = rectOf(f, place(f, baseWidth, f.pw / 2, f.ph / 2));
    return m;
  }
  double poiX = 0, poiY = 0;
  pointOfInterest(r, f, poiX, poiY);

  // A short slide travels less: no more than a few per cent of the window per second.
  const double pace = 0.03 * std::clamp(r.speed, 1, 10) * std::max(0.0, r.seconds);
  const double share = std::min(travelShare(r), pace);
  const double zoom = std::exp(std::log(allowedZoom(r, f, baseWidth)) * std::min(1.0, share));
  const double closeWidth = std::max(baseWidth / zoom, f.faceWidth());

  // The wide end sits at the picture's middle (a filled screen leans towards the point of
  // interest, a little); the close end goes towards the point of interest, no further than
  // a calm pan allows.
  const double lean = close ? 0.25 * share : 0;
  const Window wideEnd =
      place(f, baseWidth, f.pw / 2 + (poiX - f.pw / 2) * lean, f.ph / 2 + (poiY - f.ph / 2) * lean);
  const double reach = 0.35 * share * closeWidth;  // the longest pan, in picture pixels
  double dx = poiX - wideEnd.cx, dy = poiY - wideEnd.cy;
  const double distance = std::hypot(dx, dy);
  if (distance > reach) {
    dx *= reach / distance;
    dy *= reach / distance;
  }
  const Window closeEnd = place(f, closeWidth, wideEnd.cx + dx, wideEnd.cy + dy);

  m.start = rectOf(f, wideEnd);
  m.end = rectOf(f, closeEnd);
  if (reverse) std::swap(m.start, m.end);
  m.still = m.start == m.end;
  if (m.still) m.end = m.start;
  return m;
}

SourceRect motionAt(const Motion& m, double t) {
  if (m.still) return m.start;
  t = std::clamp(t, 0.0, 1.0);
  const double e = t * t * (3 - 2 * t);  // eased at both ends
  // The size follows a constant ratio per unit of eased time (an even perceived zoom). The
  // edges move in step with the size, so one point of the picture stays put on the screen
  // and every edge travels only between its two ends: what both end windows show, every
  // window between shows too.
  const double k = std::log(m.end.width / m.start.width);
  const double s = std::abs(k) < 1e-12 ? e : std::expm1(k * e) / std::expm1(k);
  const double w = m.start.width + (m.end.width - m.start.width) * s;
  const double h = m.start.height + (m.end.height - m.start.height) * s;
  return {m.start.x + (m.end.x - m.start.x) * s, m.start.y + (m.end.y - m.start.y) * s, w, h};
}

}  // namespace show
