// A picture that moves while it is shown: what a slide needs to draw its frames (made once
// per slide on the read-ahead worker), the frame at any point of the motion, the caption laid
// over every frame, and the cadence of the frames.
//
// The motion is planned in the picture's pixels (planMotion); the frames are drawn from a copy
// of the picture shrunk so that, at the motion's closest window, one of its pixels is about
// one screen pixel: the bilinear draw then never reduces by much (no shimmer), and a
// fractional window moves the picture by fractions of a pixel.
#pragma once

#include <cstdint>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "platform/FaceFinder.h"
#include "player/MotionPlan.h"

namespace show {

// The frames run at 60 a second, on a grid counted from the motion's start: frame k shows
// the picture as it is at k / 60 s, whenever it is actually drawn.
inline constexpr int kMotionFramesPerSecond = 60;

// Milliseconds from the motion's start to frame k of the grid (rounded).
[[nodiscard]] constexpr std::int64_t motionFrameDue(std::int64_t k) {
  return (k * 1000 + kMotionFramesPerSecond / 2) / kMotionFramesPerSecond;
}
// The grid frame nearest to `elapsedMs` since the start: what a frame drawn now shows.
[[nodiscard]] std::int64_t motionFrameAt(std::int64_t elapsedMs);

struct MotionRequestFor {
  int width = 0;  // the screen
  int height = 0;
  bool stretch = false;  // the stretch size mode: the picture takes the screen's shape
  bool blurredFill = false;
  int largestZoomPercent = 125;
  int speed = 5;
  double seconds = 5;
  std::uint32_t seed = 0;
  FaceFinder* faces = nullptr;  // nullptr: none are sought
  int faceBudgetMs = 0;
};

// Everything a moving slide draws from. Windows are in `plan` space: the picture's pixels,
// or for a stretched picture those of the picture widened or narrowed to the screen's shape.
struct MovingPicture {
  bool moves = false;
  Motion motion;
  double planWidth = 0;  // the picture's size in plan space
  double planHeight = 0;
  double toPictureX = 1;  // plan space to the decoded picture's pixels (the trace's unit)
  Bitmap32 shrunk;        // the picture, reduced for drawing
  Bitmap32 backdrop;      // the screen under the picture: background (or blurred fill)
  int width = 0;          // the screen
  int height = 0;
};

// Makes `out` ready for `picture` (decoded, opaque) over `background` (the slide's background,
// screen-sized). Plans the motion (with the faces found, when a finder is given) and reduces
// the picture. `out.moves` stays false when the picture should stay still (too small, or a
// degenerate size); the caller then composes it as usual. Reuses out's buffers.
void prepareMovingPicture(MovingPicture& out, const Bitmap32& picture, const Bitmap32& background,
                          const MotionRequestFor& request);

// The window shown at progress t (0..1), in the decoded picture's pixels.
[[nodiscard]] SourceRect movingWindow(const MovingPicture& m, double t);

// Draws the screen at progress t into dst (resized to the screen when it differs): the
// picture's part of the window over the backdrop.
void drawMovingFrame(Bitmap32& dst, const MovingPicture& m, double t);
// The same frame's rows [top, bottom) only, into a dst already of the screen's size: bands of
// one frame drawn on several threads at once give drawMovingFrame's bytes.
void drawMovingFrameRows(Bitmap32& dst, const MovingPicture& m, double t, int top, int bottom);

// A caption drawn once and laid over every frame: its pixels with their coverage, so laying
// it over any picture gives what drawing it there would (text, box, shadow and smoothing).
struct CaptionLayer {
  Rect area;        // where it lies on the screen; empty: no caption
  Bitmap32 colour;  // what the caption adds to each channel (its colour times its coverage)
  Bitmap32 keep;    // how much of each channel beneath shows through, 0..255
};

// Builds the layer from two drawings of the same caption, one over black and one over white
// (screen-sized, equal otherwise): what differs between them is covered only in part.
void makeCaptionLayer(CaptionLayer& layer, const Bitmap32& overBlack, const Bitmap32& overWhite);
// Lays the caption over frame.
void layCaption(Bitmap32& frame, const CaptionLayer& layer);

}  // namespace show
