// Recording fakes of the host's platform services. Every call appends one line to a shared
// log, so a test can check both what happened and in which order.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Cursor.h"
#include "platform/Desktop.h"
#include "platform/Host.h"
#include "platform/Password.h"
#include "platform/UrlOpener.h"

namespace show::fake {

using Log = std::vector<std::string>;

// Handles are logged as plain decimal numbers, so the fake window's own handle reads "77" wherever
// a call passes it on.
inline std::string str(WindowHandle h) {
  return std::to_string(h);
}

// Setters with a matching field store the value and log a line; queries such as windowState(),
// bounds() and screenSize() answer from the public fields and log nothing, so a test can preset a
// field without disturbing the expected order of lines.
class FakeHostWindow : public HostWindow {
 public:
  explicit FakeHostWindow(Log& log) : log_(log) {}

  void hideApplicationWindow() override { log_.push_back("app.hide"); }
  // Two outcomes are told apart: ToolWindow, and everything else, which is logged as topmost.
  void setApplicationWindowStyle(AppWindowStyle s) override {
    log_.push_back(s == AppWindowStyle::ToolWindow ? "app.style tool" : "app.style tool+topmost");
  }
  // Returns to its caller like any other call, so code that carries on after terminating shows up
  // as lines behind "app.terminate".
  void terminate() override {
    terminated = true;
    log_.push_back("app.terminate");
  }
  void showInfoMessage(const std::string& text) override { log_.push_back("app.message " + text); }
  WindowSize screenSize() const override { return screen; }

  // The window comes into being on the first request: that call logs "window.create", later ones
  // just return 77. The position of that line in the log therefore shows when the code under test
  // first needed a real window.
  WindowHandle handle() override {
    if (!created) log_.push_back("window.create");
    created = true;
    return 77;
  }
  WindowState windowState() const override { return state; }
  // Logged even when the state stays the same, and `rect` is left alone: after Maximized, bounds()
  // still returns the rectangle from before.
  void setWindowState(WindowState s) override {
    state = s;
    log_.push_back(s == WindowState::Normal      ? "window.normal"
                   : s == WindowState::Maximized ? "window.maximized"
                                                 : "window.minimized");
  }
  void setBorderStyle(BorderStyle s) override {
    border = s;
    log_.push_back(s == BorderStyle::None     ? "window.border none"
                   : s == BorderStyle::Dialog ? "window.border dialog"
                                              : "window.border sizeable");
  }
  void setStayOnTop(bool onTop) override {
    stayOnTop = onTop;
    log_.push_back(onTop ? "window.ontop" : "window.notontop");
  }
  // Does not go through handle(), so embedding by itself adds no "window.create" line. The
  // parameter hides the field, hence `this->`.
  void embedAsDisabledChild(WindowHandle parent) override {
    this->parent = parent;
    log_.push_back("window.embed " + str(parent));
  }
  Rect bounds() const override { return rect; }
  // The line gives the left and top edges, then width and height rather than right and bottom.
  void setBounds(const Rect& r) override {
    rect = r;
    log_.push_back("window.bounds " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                   std::to_string(r.width()) + "x" + std::to_string(r.height()));
  }
  // The ratio is logged as passed, not reduced: 2/4 stays "2/4". Neither `rect` nor the panel
  // sizes are scaled.
  void scaleContents(int num, int den) override {
    log_.push_back("window.scale " + std::to_string(num) + "/" + std::to_string(den));
  }
  // Leaves `rect` unchanged, so bounds() does not follow a new client size.
  void setClientSize(WindowSize s) override {
    log_.push_back("window.client " + std::to_string(s.width) + "x" + std::to_string(s.height));
  }
  void centreOnScreen() override { log_.push_back("window.centre"); }

  // A panel exists once the test has put its name in `panels`, which starts empty.
  bool hasPanel(const std::string& name) const override { return panels.count(name) != 0; }
  // Visibility goes to the log alone, and a name missing from `panels` is logged all the same.
  void setPanelVisible(const std::string& name, bool visible) override {
    log_.push_back((visible ? "panel.show " : "panel.hide ") + name);
  }
  void hideOtherPanels(const std::string& name) override { log_.push_back("panel.hide-others " + name); }
  void showPanelInFront(const std::string& name) override { log_.push_back("panel.front " + name); }
  // Looks up with find() because operator[] would insert the name, making hasPanel() true for it,
  // and cannot be used in a const method.
  WindowSize panelSize(const std::string& name) const override {
    auto it = panels.find(name);
    return it == panels.end() ? WindowSize{} : it->second;
  }

  // Asking for the handle first puts "window.create" ahead of "hook.install" when no window exists
  // yet. A second install replaces the first hook.
  void installWindowProcHook(WindowProcHook h) override {
    handle();
    hook = std::move(h);
    log_.push_back("hook.install");
  }
  // Whether a hook was there must be read before it is cleared. A second removal returns false but
  // still logs its line.
  bool removeWindowProcHook() override {
    const bool had = static_cast<bool>(hook);
    hook = nullptr;
    log_.push_back("hook.remove");
    return had;
  }

  WindowSize screen{1024, 768};
  Rect rect = Rect::fromSize(100, 50, 640, 480);
  WindowState state = WindowState::Normal;
  BorderStyle border = BorderStyle::Sizeable;
  bool stayOnTop = false;
  bool created = false;
  bool terminated = false;
  WindowHandle parent = 0;
  std::map<std::string, WindowSize> panels;
  // Public so that a test can call it directly with messages; empty before installation and after
  // removal.
  WindowProcHook hook;

 private:
  Log& log_;
};

class FakeDesktop : public Desktop {
 public:
  explicit FakeDesktop(Log& log) : log_(log) {}
  WindowHandle findDisplayPropertiesWindow() override { return displayProperties; }
  void enableWindow(WindowHandle w, bool enabled) override {
    log_.push_back((enabled ? "desktop.enable " : "desktop.disable ") + str(w));
  }
  void setForegroundWindow(WindowHandle w) override { log_.push_back("desktop.foreground " + str(w)); }
  WindowHandle foregroundWindow() override { return foreground; }
  void setScreenSaverRunning(bool running) override {
    log_.push_back(running ? "desktop.saver-running on" : "desktop.saver-running off");
  }
  void setTaskbarVisible(bool visible) override { log_.push_back(visible ? "taskbar.show" : "taskbar.hide"); }
  std::string wallpaperFilePath() override { return wallpaperFile; }
  // Logs path, mode, x and y in that order, such as "wallpaper a.bmp 2 0 0". `wallpaperFile` keeps
  // its value, so wallpaperFilePath() does not report the new picture.
  void setWallpaper(const std::string& path, int mode, int x, int y) override {
    log_.push_back("wallpaper " + path + " " + std::to_string(mode) + " " + std::to_string(x) + " " +
                   std::to_string(y));
  }

  WindowHandle displayProperties = 0;
  WindowHandle foreground = 0;
  std::string wallpaperFile = "wallpaper.bmp";

 private:
  Log& log_;
};

class FakeCursor : public Cursor {
 public:
  explicit FakeCursor(Log& log) : log_(log) {}
  // Calls add up instead of switching a flag: two hides take the count from 0 to -2, and one show
  // brings it only to -1, still hidden. Balanced code ends at the count it began with.
  void showCursor(bool show) override {
    count += show ? 1 : -1;
    log_.push_back(show ? "cursor.show" : "cursor.hide");
  }
  ScreenPoint position() override { return pos; }

  int count = 0;  // the system's display counter; the pointer shows while it is >= 0
  ScreenPoint pos;

 private:
  Log& log_;
};

class FakePassword : public PasswordService {
 public:
  explicit FakePassword(Log& log) : log_(log) {}
  PasswordSwitch passwordSwitch() override { return sw; }
  // The answer is whatever the test put in `check` beforehand; no dialog or comparison takes
  // place.
  PasswordCheck verifyPassword(WindowHandle owner) override {
    log_.push_back("password.verify " + str(owner));
    return check;
  }
  // Reports success each time and leaves `sw` and `check` as they were.
  bool changePassword(WindowHandle owner) override {
    log_.push_back("password.change " + str(owner));
    return true;
  }

  PasswordSwitch sw = PasswordSwitch::Off;
  PasswordCheck check = PasswordCheck::Accepted;

 private:
  Log& log_;
};

class FakeOpener : public UrlOpener {
 public:
  explicit FakeOpener(Log& log) : log_(log) {}
  // Takes any address as given, without judging it; refusals are recorded only when the caller
  // reports them through addressRefused().
  void openAddress(const std::string& address, WindowHandle owner, ShowMode mode) override {
    opened.push_back(address);
    log_.push_back("shell.open " + address + " owner " + str(owner) +
                   (mode == ShowMode::Normal ? " normal" : " default"));
  }
  void addressRefused(const std::string& address) override {
    refused.push_back(address);
    log_.push_back("shell.refused " + address);
  }
  std::vector<std::string> opened, refused;

 private:
  Log& log_;
};

// The whole set, for tests that need a host.
struct FakeMachine {
  // Must stay the first member: members are built in order of declaration and destroyed in
  // reverse, so the log outlives the fakes that hold references to it. Sharing one log is what
  // makes the order of calls across different services visible.
  Log log;
  FakeHostWindow window{log};
  FakeDesktop desktop{log};
  FakeCursor cursor{log};
  FakePassword password{log};
  FakeOpener shell{log};
};

}  // namespace show::fake
