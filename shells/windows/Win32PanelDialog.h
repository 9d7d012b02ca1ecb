// Configuration mode of the Windows saver: the main window as a fixed dialog showing the
// panel CfgBox (Win32Panel.h), filled from the show and the saved options, with the live
// effect preview, the About window and the links; closing it saves the fourteen options.
//
// Test hooks for the scripted runs under Wine (no user to press a key there):
//   SHOW_PANEL_PAGE=<tab sheet name>  opens the dialog on that page (tsEffects ...);
//   SHOW_PANEL_CLOSE_MS=<n>           closes the dialog by its Close button n ms after it
//                                     opened, saving the options as a user's click would.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"
#include "transitions/TransitionEngine.h"

namespace show {

struct Win32ConfigContext {
  std::filesystem::path self;        // this executable, with the show appended
  std::filesystem::path tempFolder;  // the private folder of the temporary files
  TransitionEngine& engine;          // drives the effect preview
  SettingsStore* store;              // where the options are saved; null: they cannot be
  UrlOpener& shell;                  // opens the checked addresses of the links
};

// The display settings' window for the configuration mode: the one named in "/c:HWND"
// (decimal) when that is a window, else for a "/c" the window captioned "Display
// Properties"; null when there is none (no argument: the panel was started on its own).
[[nodiscard]] HWND configOwnerFromArgument(const std::string& firstArgument);

// Runs the configuration dialog until it is closed; the program's exit code. `owner` (may
// be null) owns the dialog and is disabled while it is open, as the display settings'
// window is for a screensaver's settings.
int runConfigurationBox(const Win32ConfigContext& context, HWND owner);

}  // namespace show
