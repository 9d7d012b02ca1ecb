// Shows made with showtool move by default: their pictures pan and zoom unless the user has
// already chosen for the show's title. The choice is a stored option, never a package field,
// so a show packed elsewhere plays as its package says.
#pragma once

#include <string>

#include "base/Result.h"
#include "platform/SettingsStore.h"

namespace showtool {

enum class PanZoomDefault {
  AlreadyChosen,  // a PanZoom value was stored: left as it is
  Added,          // PanZoom 1 added to the title's other options
  NewOptions,     // PanZoom 1 is the title's only option, written now
};

// Stores PanZoom 1 for `title` unless a PanZoom value is stored already. Fails when the
// store cannot be read or written (nothing is written then).
[[nodiscard]] show::Result<PanZoomDefault> storePanZoomDefault(show::SettingsStore& store,
                                                               const std::string& title);

// True when `title`'s options are still exactly what storePanZoomDefault wrote as
// NewOptions, with the followed folders `folders` that install stored beside it (none when
// empty): the user has not saved the show's options panel since.
[[nodiscard]] bool onlyPanZoomDefault(show::SettingsStore& store, const std::string& title,
                                      const std::string& folders = {});

}  // namespace showtool
