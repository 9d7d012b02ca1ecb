// EffectId 115-116: "Crossfade" blends the new picture over the old one with a rising
// opacity; "Fade To Black" darkens the old picture to black and raises the new one out of
// it. Each frame is composed whole in Work and presented whole.
#include <algorithm>

#include "graphics/Draw.h"
#include "transitions/Families.h"
#include "transitions/TransitionEngine.h"

namespace show {

void FadeEffects(TTransThread& thread, int kind) {
  const int n = std::max(thread.StepCount(), 1);
  // Three opacity ranges' worth of steps: about a third as many frames as steps, the last
  // one below full opacity; the worker's final copy shows the new picture whole.
  const int d = std::max(765 / n, 1);
  const bool toBlack = kind == 2;

  makeOpaque(thread.NewImage);
  if (toBlack) makeOpaque(thread.OldImage);
  for (int v = d; v < 255 && !thread.Aborted(); v += d) {
    thread.FrameStart = thread.TickCount();
    if (!toBlack) {
      mixOpaque(thread.Work, thread.OldImage, thread.NewImage, unsigned(v));
    } else if (v < 127) {
      scaleDraw(thread.Work, thread.OldImage, unsigned(255 - 2 * v));
    } else {
      // v = 127 leaves the frame pure black.
      scaleDraw(thread.Work, thread.NewImage, unsigned(std::min(255, 2 * (v - 127))));
    }
    thread.SrcRect = thread.DstRect = Rect(0, 0, thread.Width, thread.Height);
    thread.PresentWork();
    thread.WaitFrame();
  }
}

}  // namespace show
