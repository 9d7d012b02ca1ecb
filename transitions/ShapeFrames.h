// toQRect of the shaped effects (EffectId 71-100): the region each frame paints, kept apart
// from the frame loops so that a test can look at one frame's region without running a
// transition, and the region painting that every shaped frame ends with.
#pragma once

#include "graphics/Region.h"

namespace show {

class TransitionWorker;

// Paints the new image through region onto Work (Work keeps what earlier frames painted, so
// the picture is the union of every region so far) and presents the whole of Work. An
// empty region paints nothing but still presents, as a frame without a region does.
void paintRegionFrame(TransitionWorker& thread, const Region& region);

// PaintRegionFrame for a run of frames on the same Work: each frame paints only what its
// region adds to the previous frame's, since Work already holds the new image there.
// The frames come out pixel for pixel the same, for a fraction of the copying when the
// regions grow a little each frame (most shaped effects).
class RegionFramePainter {
 public:
  void frame(TransitionWorker& thread, Region region);

 private:
  Region previous_;
};

struct EllipseFrameShape {
  Region region;      // empty for the frames that have none
  bool last = false;  // the kind's end test fired: this frame is still shown, then it ends
};

// Frame i of ellipse kind 1-6 on a width x height image with steps steps (>= 1).
[[nodiscard]] EllipseFrameShape ellipseFrame(int kind, int i, int width, int height, int steps);

// Frame i of polygon kind 1-19. For "Triangles" (kind 11) i is the value the frame is drawn
// with, i.e. steps + 1 for its last frame (see TrianglesFrameValue).
[[nodiscard]] Region polygonFrame(int kind, int i, int width, int height, int steps);

// "Triangles" draws frame i with i itself up to ceil(steps / 2), then once with steps + 1.
[[nodiscard]] int trianglesFrameValue(int i, int steps);

}  // namespace show
