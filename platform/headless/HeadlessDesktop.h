// The desktop of the headless player: a generated desktop picture for the show's start
// from the desktop, and the desktop services as no-ops that leave a trace line each.
#pragma once

#include <functional>
#include <string>

#include "platform/Desktop.h"
#include "platform/ScreenCapture.h"

namespace show {

class HeadlessDesktop final : public Desktop, public ScreenCapture {
 public:
  // The desktop picture: a steady blue-grey with a lighter taskbar strip along the bottom
  // and a grid of icon squares at the left, so a start from it is easy to recognise.
  void captureDesktop(Bitmap32& canvas) override;

  WindowHandle findDisplayPropertiesWindow() override { return 0; }
  void enableWindow(WindowHandle, bool) override {}
  void setForegroundWindow(WindowHandle) override {}
  WindowHandle foregroundWindow() override { return 0; }
  void setScreenSaverRunning(bool running) override {
    trace(running ? "saver-running on" : "saver-running off");
  }
  void setTaskbarVisible(bool visible) override { trace(visible ? "taskbar show" : "taskbar hide"); }
  std::string wallpaperFilePath() override { return wallpaperPath; }
  void setWallpaper(const std::string& path, int mode, int, int) override {
    trace("wallpaper " + path + " " + std::to_string(mode));
  }

  std::string wallpaperPath = "Screen Saver Wallpaper.bmp";
  std::function<void(const std::string&)> traceSink;

 private:
  void trace(const std::string& s) {
    if (traceSink) traceSink(s);
  }
};

}  // namespace show
