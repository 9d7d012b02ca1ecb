// The moving-rectangle animators of EffectId 1-68. SlideAnimator moves a picture inside a fixed
// region of the screen, cut off at the region's edges; FoldAnimator moves a band that copies the
// new image in place and so wipes it in. Each Step computes this frame's source and
// destination rectangles; the frame drivers present them through the worker.
#pragma once

#include <span>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "platform/Surface.h"

namespace show {

class TransitionWorker;

class SlideAnimator {
 public:
  void init(int x, int y, int steps, double dx, double dy, int left, int top, int right, int bottom,
            Surface& canvas, const Bitmap32& bitmap);
  // Advances one step; false once no step remains (then nothing changes any more).
  bool step();

  int width = 0, height = 0;
  int Steps = 0;
  double X = 0, Y = 0;
  double dx = 0, dy = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  const Bitmap32* sourceBitmap = nullptr;  // NewImage or OldImage
  Surface* targetSurface = nullptr;
  Rect dstRect, srcRect;
};

class FoldAnimator {
 public:
  void init(int x, int y, int bandW, int bandH, int steps, double dx, double dy, Surface& canvas,
            const Bitmap32& bitmap);
  // Takes this step's rectangle, then moves the band; false once no step remains.
  bool step();

  int width = 0, height = 0;
  int Steps = 0;
  double X = 0, Y = 0;
  double bandW = 0, bandH = 0;  // signed: a negative extent reaches left of X or above Y
  double dx = 0, dy = 0;
  const Bitmap32* sourceBitmap = nullptr;  // always NewImage
  Surface* targetSurface = nullptr;
  Rect srcRect, dstRect;
};

// One frame of the slide family (EffectId 1-22): steps and presents every slide (at most 40)
// and then every band (at most 2). True while any animator has steps left.
bool slideFrameStep(TransitionWorker& thread, std::span<SlideAnimator> slides, std::span<FoldAnimator> folds);

// One frame of the unfold and line family (EffectId 23-64): steps and presents every band
// (at most 40), empty ones included. True while any band has steps left.
bool foldFrameStep(TransitionWorker& thread, std::span<FoldAnimator> folds);

}  // namespace show
