#include "player/MotionPlan.h"

#include <algorithm>
#include <cmath>

namespace show {

namespace {

// The window of the screen's shape that the whole picture fills (cropped), centred.
SourceRect coverWindow(const MotionRequest& r) {
  const double screenAspect = double(r.screenWidth) / r.screenHeight;
  const double w = std::min(double(r.pictureWidth), r.pictureHeight * screenAspect);
  const double h = w / screenAspect;
  return {(r.pictureWidth - w) / 2, (r.pictureHeight - h) / 2, w, h};
}

}  // namespace

Motion planMotion(const MotionRequest& r) {
  Motion m;
  if (r.pictureWidth <= 0 || r.pictureHeight <= 0 || r.screenWidth <= 0 || r.screenHeight <= 0) return m;
  m.start = coverWindow(r);
  // Never closer than 1.25 screen pixels per picture pixel.
  const double sharpest = m.start.width * 1.25 / r.screenWidth;
  const double zoom = std::min(std::clamp(r.largestZoomPercent, 100, 150) / 100.0, sharpest);
  if (zoom <= 1.0) {
    m.end = m.start;
    return m;
  }
  const double w = m.start.width / zoom, h = m.start.height / zoom;
  m.end = {m.start.x + (m.start.width - w) / 2, m.start.y + (m.start.height - h) / 2, w, h};
  m.still = false;
  return m;
}

SourceRect motionAt(const Motion& m, double t) {
  if (m.still) return m.start;
  t = std::clamp(t, 0.0, 1.0);
  const double e = t * t * (3 - 2 * t);  // eased at both ends
  // The size follows a constant ratio per unit of eased time (an even perceived zoom); the
  // centre moves with the same parameter.
  const double scale = std::exp(std::log(m.end.width / m.start.width) * e);
  const double w = m.start.width * scale, h = m.start.height * scale;
  const double cx0 = m.start.x + m.start.width / 2, cy0 = m.start.y + m.start.height / 2;
  const double cx1 = m.end.x + m.end.width / 2, cy1 = m.end.y + m.end.height / 2;
  const double cx = cx0 + (cx1 - cx0) * e, cy = cy0 + (cy1 - cy0) * e;
  return {cx - w / 2, cy - h / 2, w, h};
}

}  // namespace show
