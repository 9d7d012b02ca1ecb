/*
 * Writes the pan and zoom option for a show's title when none is stored, and later tells whether
 * it is still the only choice there; both functions depend on the same value, PanZoom 1.
 */
#include "tools/showkit/PanZoomDefault.h"

namespace showtool {

namespace {
constexpr char kPanZoom[] = "PanZoom";
}

show::Result<PanZoomDefault> storePanZoomDefault(show::SettingsStore& store, const std::string& title) {
  auto stored = store.read(title);
  if (!stored) return show::fail(stored.error());
  // Presence decides, not the value: a stored 0 is a choice too.
  if (stored.value() && stored.value()->count(kPanZoom)) return PanZoomDefault::AlreadyChosen;
  if (auto written = store.write(title, {{kPanZoom, show::SettingsValue::intValue(1)}}); !written)
    return show::fail(written.error());
  return stored.value() ? PanZoomDefault::Added : PanZoomDefault::NewOptions;
}

bool onlyPanZoomDefault(show::SettingsStore& store, const std::string& title, const std::string& folders) {
  show::SettingsValues own{{kPanZoom, show::SettingsValue::intValue(1)}};
  if (!folders.empty()) own["Folders"] = show::SettingsValue::stringValue(folders);
  auto stored = store.read(title);
  // The whole map must match, so one further option, or a failed read, gives false.
  return stored && stored.value() && *stored.value() == own;
}

}  // namespace showtool
