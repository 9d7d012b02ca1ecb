// Desktop-wide services the player uses besides its own windows: the system's display
// settings window (kept disabled while the configuration panel is open), the foreground
// window, the "screensaver is running" flag, the taskbar around the end of a video, and
// the wallpaper. On Linux the desktop shell decides what of this it can honour; every
// operation may do nothing there, and none of them reports failure.
#pragma once

#include <string>

#include "platform/Host.h"

namespace show {

// How the wallpaper picture is laid out; the numbers are the wallpaper command's modes.
// Other numbers are passed through to the system as its own style value.
enum WallpaperMode : int {
  kWallpaperTiled = 0,
  kWallpaperCentred = 1,
  kWallpaperStretched = 2,
  kWallpaperAtOrigin = 3
};

// The Windows wallpaper values for a mode, as strings: tiled, centred, stretched, placed
// at (x, y), or any other number passed through as the style.
struct WallpaperValues {
  std::string TileWallpaper;
  std::string WallpaperStyle;
  std::string WallpaperOriginX;
  std::string WallpaperOriginY;
  friend bool operator==(const WallpaperValues&, const WallpaperValues&) = default;
};
[[nodiscard]] inline WallpaperValues wallpaperValuesFor(int mode, int x, int y) {
  switch (mode) {
    case kWallpaperTiled:
      return {"1", "0", "0", "0"};
    case kWallpaperCentred:
      return {"0", "0", "0", "0"};
    case kWallpaperStretched:
      return {"0", "2", "0", "0"};
    case kWallpaperAtOrigin:
      return {"0", "0", std::to_string(x), std::to_string(y)};
    default:
      return {"0", std::to_string(mode), "0", "0"};
  }
}

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The system's display settings window ("Display Properties" on Windows), found by its
  // exact caption among the top-level windows; 0 when there is none.
  [[nodiscard]] virtual WindowHandle findDisplayPropertiesWindow() = 0;
  // Enables or disables input to a window; a handle of 0 is ignored.
  virtual void enableWindow(WindowHandle window, bool enabled) = 0;
  virtual void setForegroundWindow(WindowHandle window) = 0;
  // The window that has the user's input now (0 when none).
  [[nodiscard]] virtual WindowHandle foregroundWindow() = 0;

  // Tells the system that a screensaver runs (true) or no longer runs (false), so it
  // starts no other one and, on Windows, keeps the task-switching keys from working.
  virtual void setScreenSaverRunning(bool running) = 0;

  // Hides or shows the system taskbar (without activating it). Closing the media device
  // of a full-screen video can make the taskbar flash up otherwise.
  virtual void setTaskbarVisible(bool visible) = 0;

  // Where the wallpaper command writes its picture; overwritten each time.
  [[nodiscard]] virtual std::string wallpaperFilePath() = 0;
  // Makes the BMP file at `path` the current user's wallpaper in `mode` (x, y: the origin
  // for kWallpaperAtOrigin) and asks the desktop to load it.
  virtual void setWallpaper(const std::string& path, int mode, int x, int y) = 0;
};

}  // namespace show
