// The moving-rectangle animators of EffectId 1-68. TSlide moves a picture inside a fixed
// region of the screen, cut off at the region's edges; TFold moves a band that copies the
// new image in place and so wipes it in. Each Step computes this frame's source and
// destination rectangles; the frame drivers present them through the worker.
#pragma once

#include <span>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "platform/Surface.h"

namespace show {

class TTransThread;

class TSlide {
 public:
  void Init(int x, int y, int steps, double dx, double dy, int left, int top, int right, int bottom,
            Surface& canvas, const Bitmap32& bitmap);
  // Advances one step; false once no step remains (then nothing changes any more).
  bool Step();

  int Width = 0, Height = 0;
  int Steps = 0;
  double X = 0, Y = 0;
  double DX = 0, DY = 0;
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  const Bitmap32* Bitmap = nullptr;  // NewImage or OldImage
  Surface* Canvas = nullptr;
  Rect DstRect, SrcRect;
};

class TFold {
 public:
  void Init(int x, int y, int bandW, int bandH, int steps, double dx, double dy, Surface& canvas,
            const Bitmap32& bitmap);
  // Takes this step's rectangle, then moves the band; false once no step remains.
  bool Step();

  int Width = 0, Height = 0;
  int Steps = 0;
  double X = 0, Y = 0;
  double BandW = 0, BandH = 0;  // signed: a negative extent reaches left of X or above Y
  double DX = 0, DY = 0;
  const Bitmap32* Bitmap = nullptr;  // always NewImage
  Surface* Canvas = nullptr;
  Rect SrcRect, DstRect;
};

// One frame of the slide family (EffectId 1-22): steps and presents every slide (at most 40)
// and then every band (at most 2). True while any animator has steps left.
bool SlideFrameStep(TTransThread& thread, std::span<TSlide> slides, std::span<TFold> folds);

// One frame of the unfold and line family (EffectId 23-64): steps and presents every band
// (at most 40), empty ones included. True while any band has steps left.
bool FoldFrameStep(TTransThread& thread, std::span<TFold> folds);

}  // namespace show
