// ZoomAnimator: one destination rectangle that grows step by step while a fixed part of the new
// image is drawn squeezed into it (EffectId 103-114). The edges move in floating point and
// are rounded half to even each step, so the rectangle arrives exactly on its final place.
#pragma once

#include "graphics/Rect.h"

namespace show {

class ZoomAnimator {
 public:
  // Start rectangle (x, y, width, height), the step budget, the per-step motion of the
  // left, top, right and bottom edges, and the part of the image that is drawn.
  void init(double x, double y, double width, double height, int steps, double dL, double dT, double dR,
            double dB, const Rect& source);
  // Moves the edges one step and updates DstRect; false when no step is left afterwards.
  // With no step left it changes nothing and answers false.
  bool step();

  int Steps = 0;
  double X = 0, Y = 0, width = 0, height = 0;
  double dl = 0, dt = 0, dr = 0, db = 0;
  Rect srcRect;
  Rect dstRect;
};

}  // namespace show
