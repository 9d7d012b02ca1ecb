// The Desktop operations of the Windows shell: the display settings window, the
// foreground window, the running-screensaver flag, the taskbar, and the wallpaper through
// the "Control Panel\Desktop" values and SystemParametersInfo.
#pragma once

#include <string>

#include "platform/Desktop.h"

namespace show {

class Win32Desktop final : public Desktop {
 public:
  // The display settings' window is the one that named itself on the command line
  // ("/c:HWND"), when one did; otherwise it is found by its caption.
  void setDisplayPropertiesWindow(WindowHandle window) { displayProperties_ = window; }
  [[nodiscard]] WindowHandle findDisplayPropertiesWindow() override;
  void enableWindow(WindowHandle window, bool enabled) override;
  void setForegroundWindow(WindowHandle window) override;
  [[nodiscard]] WindowHandle foregroundWindow() override;
  void setScreenSaverRunning(bool running) override;
  void setTaskbarVisible(bool visible) override;
  // "Screen Saver Wallpaper.bmp" in the Windows folder, or in the user's application-data
  // folder when the Windows folder cannot be written (as on current systems).
  [[nodiscard]] std::string wallpaperFilePath() override;
  void setWallpaper(const std::string& path, int mode, int x, int y) override;

 private:
  WindowHandle displayProperties_ = 0;
};

// The wallpaper file in the first of the two folders where a file can be created (UTF-8);
// empty when neither can take it.
[[nodiscard]] std::string wallpaperFileIn(const std::wstring& windowsFolder,
                                          const std::wstring& appDataFolder);

}  // namespace show
