// A display control as the transition engine and the player see it: a bitmap that mirrors
// what the window shows, plus a flush that puts one rectangle of it on the real window.
// Every operation runs on the main thread.
#pragma once

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"

namespace show {

class Surface {
 public:
  virtual ~Surface() = default;

  // The mirror of the window's pixels. Writers change it and then flush what they changed;
  // readers (the transition's snapshot) may assume it equals what is on the screen.
  virtual Bitmap32& bitmap() = 0;

  // Shows rect of bitmap() on the window. rect is already clipped to the bitmap and not
  // empty. Does not block on the display for long: a transition frame may flush up to 32
  // rectangles.
  virtual void flush(const Rect& rect) = 0;

  // True when this surface wants frameEnd() calls. Screens answer false, so a running
  // transition makes no extra main-thread round trip per frame for them.
  [[nodiscard]] virtual bool wantsFrameEnds() const { return false; }

  // A transition frame is complete: every rectangle of it has been flushed, and at least one
  // presentation (possibly of nothing) happened since the previous frame end. Recording
  // surfaces cut their frame here.
  virtual void frameEnd() {}
};

}  // namespace show
