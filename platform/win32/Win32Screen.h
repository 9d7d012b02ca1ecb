// Screen-wide services of the Windows shell: the desktop shot from the screen's device
// context. The Desktop operations are in Win32Desktop.h.
#pragma once

#include "platform/ScreenCapture.h"
#include "platform/win32/Win32Desktop.h"

namespace show {

class Win32ScreenCapture final : public ScreenCapture {
 public:
  void captureDesktop(Bitmap32& canvas) override;
};

}  // namespace show
