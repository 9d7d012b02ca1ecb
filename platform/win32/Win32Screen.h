// Screen-wide services of the Windows shell: the desktop shot from the screen's device
// context, and the Desktop operations (display settings window, foreground window, the
// running-screensaver flag, taskbar, wallpaper).
#pragma once

#include "platform/Desktop.h"
#include "platform/ScreenCapture.h"

namespace show {

class Win32ScreenCapture final : public ScreenCapture {
 public:
  void CaptureDesktop(Bitmap32& canvas) override;
};

class Win32Desktop final : public Desktop {
 public:
  [[nodiscard]] WindowHandle findDisplayPropertiesWindow() override;
  void enableWindow(WindowHandle window, bool enabled) override;
  void setForegroundWindow(WindowHandle window) override;
  [[nodiscard]] WindowHandle foregroundWindow() override;
  void setScreenSaverRunning(bool running) override;
  void setTaskbarVisible(bool visible) override;
  [[nodiscard]] std::string wallpaperFilePath() override;
  void setWallpaper(const std::string& path, int mode, int x, int y) override;
};

}  // namespace show
