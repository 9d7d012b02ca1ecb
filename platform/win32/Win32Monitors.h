// The monitors of the Windows desktop, in the order the system lists them
// (EnumDisplayMonitors), and the one the mirror window covers.
#pragma once

#include <optional>
#include <vector>

#include "graphics/Rect.h"

namespace show {

struct MonitorInfo {
  Rect bounds;  // in virtual-screen coordinates
  bool primary = false;
};

[[nodiscard]] std::vector<MonitorInfo> Monitors();

// The monitor the mirror window covers: the second of the list. Should the system list
// the primary monitor second, the first one is taken instead, so the mirror never covers
// the show itself. nullopt with a single monitor.
[[nodiscard]] std::optional<Rect> MirrorMonitor(const std::vector<MonitorInfo>& monitors);

}  // namespace show
