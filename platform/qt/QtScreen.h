// The monitors as the Qt shell sees them, and the desktop shot (ScreenCapture) taken from
// the primary screen before the show covers it.
#pragma once

#include <optional>

#include "graphics/Rect.h"
#include "platform/ScreenCapture.h"

namespace show {

class QtScreenCapture final : public ScreenCapture {
 public:
  void captureDesktop(Bitmap32& canvas) override;
};

// The geometry of the monitor at position `index` of the system's list, the primary one
// first; nullopt when there are not that many.
[[nodiscard]] std::optional<Rect> screenMonitorRect(int index);
[[nodiscard]] int screenMonitorCount();

}  // namespace show
