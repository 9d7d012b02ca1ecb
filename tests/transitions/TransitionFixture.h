// Shared set-up of the transition tests: a headless main loop, a real clock, an engine and
// a recording surface, plus pictures whose pixels name their own coordinates, so a frame's
// pixels tell exactly which source pixel landed where.
#pragma once

#include <functional>

#include "graphics/Bitmap32.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/RealClock.h"
#include "transitions/TransitionEngine.h"

namespace show::testing {

// Pixel (x, y) of picture `tag` (0 old, 1 new): opaque (the fades make their images opaque)
// and distinct for every pixel of pictures up to 4096 x 2048.
inline Pixel coordPixel(int tag, int x, int y) {
  return 0xFF000000u | (Pixel(tag & 1) << 23) | (Pixel(y & 2047) << 12) | Pixel(x & 4095);
}
inline Bitmap32 coordPicture(int tag, int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, coordPixel(tag, x, y));
  return b;
}

struct RunResult {
  std::vector<HeadlessSurface::Frame> frames;
  std::vector<Rect> finalFlushes;
  Bitmap32 screen;
  int engineFrames = 0;
  int effectId = 0;
};

class TransitionRig {
 public:
  TransitionRig() : engine(loop, clock) {}

  // Runs one transition from old to new on a fresh surface and waits for its end.
  // onFrame may set flags after a frame (abort after K frames).
  RunResult run(int effectId, int steps, const Bitmap32& oldPic, const Bitmap32& newPic,
                bool keepPictures = true, std::function<void(int)> onFrame = {}, int frameTime = 0) {
    HeadlessSurface surface(oldPic.width(), oldPic.height());
    surface.bitmap().assign(oldPic);
    surface.startRecording(keepPictures, [&](int frame, const Bitmap32&, const std::vector<Rect>&) {
      if (onFrame) onFrame(frame);
    });
    engine.runTransition(surface, newPic, effectId, frameTime, steps);
    engine.waitIdle();
    RunResult r;
    r.frames = surface.frames();
    r.finalFlushes = surface.openFlushes();
    r.screen.assign(surface.bitmap());
    r.engineFrames = engine.lastFrameCount();
    r.effectId = effectId == 0 ? 0 : engine.lastEffectId();
    return r;
  }

  HeadlessMainLoop loop;
  RealClock clock;
  TransitionEngine engine;
};

}  // namespace show::testing
