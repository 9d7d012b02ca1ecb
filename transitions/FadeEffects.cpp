// EffectId 115-116: "Crossfade" blends the new picture over the old one with a rising
// opacity; "Fade To Black" darkens the old picture to black and raises the new one out of
// it. Each frame is drawn whole straight into the screen, in row bands on every core.
#include <algorithm>

#include "graphics/Draw.h"
#include "transitions/Families.h"
#include "transitions/TransitionEngine.h"

namespace show {

namespace {

struct FadeFrame final : FramePainter {
  const Bitmap32& oldImage;
  const Bitmap32& newImage;
  bool toBlack = false;
  int v = 0;

  FadeFrame(const Bitmap32& oldImage, const Bitmap32& newImage) : oldImage(oldImage), newImage(newImage) {}

  void paint(Bitmap32& screen, int top, int bottom) override {
    if (!toBlack) {
      mixOpaque(screen, oldImage, newImage, unsigned(v), top, bottom);
    } else if (v < 127) {
      scaleDraw(screen, oldImage, unsigned(255 - 2 * v), top, bottom);
    } else {
      // v = 127 leaves the frame pure black.
      scaleDraw(screen, newImage, unsigned(std::min(255, 2 * (v - 127))), top, bottom);
    }
  }
};

}  // namespace

void fadeEffects(TransitionWorker& thread, int kind) {
  const int n = std::max(thread.stepCount(), 1);
  // Three opacity ranges' worth of steps: about a third as many frames as steps, the last
  // one below full opacity; the worker's final copy shows the new picture whole.
  const int d = std::max(765 / n, 1);
  FadeFrame frame(thread.oldImage, thread.newImage);
  frame.toBlack = kind == 2;

  makeOpaque(thread.newImage);
  if (frame.toBlack) makeOpaque(thread.oldImage);
  const Rect whole(0, 0, thread.width, thread.height);
  for (int v = d; v < 255 && !thread.aborted(); v += d) {
    thread.frameStart = thread.tickCount();
    frame.v = v;
    thread.presentPainted(frame, std::span<const Rect>(&whole, 1));
    thread.waitFrame();
  }
}

}  // namespace show
