// The pan and zoom of one picture while it is shown: where the visible window of the
// picture starts and where it ends. Pure geometry; the picture itself is only looked at
// (through `reduced`) to choose where to go when it has no faces.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "platform/FaceFinder.h"

namespace show {

// A rectangle of the picture, in the picture's own pixels (fractional).
using SourceRect = RectF;

struct MotionRequest {
  int pictureWidth = 0;  // the picture as decoded (any size)
  int pictureHeight = 0;
  int screenWidth = 0;  // the area the picture is shown in, in screen pixels
  int screenHeight = 0;
  int largestZoomPercent = 125;       // 100..150: how far the window may close in
  int speed = 5;                      // 1 (slow) .. 10 (fast): how far the window travels
  double seconds = 5;                 // how long the motion lasts
  std::vector<FaceBox> faces;         // in picture pixels
  const Bitmap32* reduced = nullptr;  // a small copy of the picture (saliency); may be null
  std::uint32_t seed = 0;             // the same request and seed give the same motion
};

// What the screen shows of the picture at the motion's start and end: windows with the
// screen's shape (width / height = screenWidth / screenHeight), laid over the whole screen.
// A window may reach past the picture's edges (a portrait shown whole on a landscape
// screen): what lies outside the picture shows the slide's background. `still` when the
// picture should not move at all (too small to zoom, or a degenerate request); start and
// end are then equal.
struct Motion {
  SourceRect start;
  SourceRect end;
  bool still = true;
};

[[nodiscard]] Motion planMotion(const MotionRequest& request);

// Whether planMotion scans this picture from one end to the other at the screen's full
// height (or width): a panorama that stays sharp at that size. Its faces are each wholly
// visible for at least half of the motion rather than all of it.
[[nodiscard]] bool scansAsPanorama(const MotionRequest& request);

// The window at progress t (0..1 of the motion's time): eased at both ends, the size
// interpolated in log space and the position along with it.
[[nodiscard]] SourceRect motionAt(const Motion& motion, double t);

}  // namespace show
