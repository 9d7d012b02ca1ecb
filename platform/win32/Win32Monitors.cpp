/*
 * Lists the desktop's monitors and can put the primary one first. monitors() hands its vector to
 * addMonitor through the callback's LPARAM, and primaryFirst() works on that result.
 */
#include "platform/win32/Win32Monitors.h"

#include <windows.h>

namespace show {

namespace {

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* list = reinterpret_cast<std::vector<MonitorInfo>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    list->push_back({Rect(int(r.left), int(r.top), int(r.right), int(r.bottom)),
                     (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  // TRUE keeps the enumeration going, so a monitor whose details cannot be read is merely left
  // out.
  return TRUE;
}

}  // namespace

std::vector<MonitorInfo> monitors() {
  std::vector<MonitorInfo> list;
  EnumDisplayMonitors(nullptr, nullptr, &addMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

// Two passes keep the system's order: A, B (primary), C becomes B, A, C.
std::vector<Rect> primaryFirst(const std::vector<MonitorInfo>& monitors) {
  std::vector<Rect> list;
  for (const MonitorInfo& m : monitors)
    if (m.primary) list.push_back(m.bounds);
  for (const MonitorInfo& m : monitors)
    if (!m.primary) list.push_back(m.bounds);
  return list;
}

}  // namespace show
