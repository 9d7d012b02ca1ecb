// EffectId 115-116: "Crossfade" blends the new picture over the old one with a rising
// opacity; "Fade To Black" darkens the old picture to black and raises the new one out of
// it. Each frame is composed whole in Work and presented whole.
#include <algorithm>

#include "graphics/Draw.h"
#include "transitions/Families.h"
#include "transitions/TransitionEngine.h"

namespace show {

void fadeEffects(TransitionWorker& thread, int kind) {
  const int n = std::max(thread.stepCount(), 1);
  // Three opacity ranges' worth of steps: about a third as many frames as steps, the last
  // one below full opacity; the worker's final copy shows the new picture whole.
  const int d = std::max(765 / n, 1);
  const bool toBlack = kind == 2;

  makeOpaque(thread.newImage);
  if (toBlack) makeOpaque(thread.oldImage);
  for (int v = d; v < 255 && !thread.aborted(); v += d) {
    thread.frameStart = thread.tickCount();
    if (!toBlack) {
      mixOpaque(thread.work, thread.oldImage, thread.newImage, unsigned(v));
    } else if (v < 127) {
      scaleDraw(thread.work, thread.oldImage, unsigned(255 - 2 * v));
    } else {
      // v = 127 leaves the frame pure black.
      scaleDraw(thread.work, thread.newImage, unsigned(std::min(255, 2 * (v - 127))));
    }
    thread.srcRect = thread.dstRect = Rect(0, 0, thread.width, thread.height);
    thread.presentWork();
    thread.waitFrame();
  }
}

}  // namespace show
