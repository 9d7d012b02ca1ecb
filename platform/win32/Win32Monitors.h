// The monitors of the Windows desktop, in the order the system lists them
// (EnumDisplayMonitors), and the one the mirror window covers.
#pragma once

#include <vector>

#include "graphics/Rect.h"

namespace show {

struct MonitorInfo {
  Rect bounds;  // in virtual-screen coordinates
  bool primary = false;
};

[[nodiscard]] std::vector<MonitorInfo> monitors();

// The monitors' bounds with the primary monitor first and the others in the system's
// order, so index 1 is the monitor the mirror window covers; the system may list the
// primary monitor anywhere.
[[nodiscard]] std::vector<Rect> primaryFirst(const std::vector<MonitorInfo>& monitors);

}  // namespace show
