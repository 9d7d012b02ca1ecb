// A picture of the desktop as it is before the show covers it, for the show's optional
// start from the desktop. Main thread.
#pragma once

#include "graphics/Bitmap32.h"

namespace show {

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Copies the screen area (0, 0)-(canvas width, canvas height) of the primary screen
  // onto canvas at (0, 0), opaque. Where nothing can be captured the canvas keeps what it
  // holds.
  virtual void captureDesktop(Bitmap32& canvas) = 0;
};

}  // namespace show
