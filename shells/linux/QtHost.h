// The desktop services of the Qt shell behind the host interfaces: the main window
// (HostWindow), the pointer (Cursor), the desktop (Desktop: wallpaper through the desktop's
// own setting or the X root window), the address opener (UrlOpener) and the password service,
// which on Linux reports no password because the session locker guards the session.
//
// Checklist of what maps onto what:
//   window state, border, on top  -> Qt window flags and showFullScreen/showNormal
//   embedding into a foreign window (preview, xscreensaver) -> QWindow::fromWinId parent
//   panels by name                -> child widgets registered with addPanel()
//   window procedure hook         -> kept, nothing on X11 asks a window to start a saver
//   pointer counter               -> an override cursor (blank) while the count is below 0
//   display settings window, foreground, screensaver-running flag, taskbar -> nothing
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/Cursor.h"
#include "platform/Desktop.h"
#include "platform/Host.h"
#include "platform/Password.h"
#include "platform/UrlOpener.h"

class QWindow;

namespace show {

// The main window SlideShow: "Screen Saver", black, on the primary screen.
class QtMainWindow final : public QWidget, public HostWindow {
 public:
  QtMainWindow();
  ~QtMainWindow() override;

  // Registers a child widget as a panel the host component can find by name.
  void addPanel(const std::string& name, QWidget* panel);
  // Forgets a panel (before its widget is destroyed).
  void removePanel(const std::string& name);
  // Called when the user or the system closes the window (onWindowClosing); the window closes
  // only when it returns true.
  std::function<bool()> onClose;
  // The foreign parent window, when embedded (preview or xscreensaver); 0 otherwise.
  [[nodiscard]] WindowHandle foreignParent() const { return foreignParent_; }
  // Makes the window a child covering the whole of a foreign window that keeps its input
  // (the xscreensaver window); follows its size.
  void embedFilling(WindowHandle parent);
  // Brings the window's size in line with its foreign parent's; false when the parent is gone.
  // While embedded, bounds() and setBounds() are in the foreign window's pixels, which on a
  // scaled screen are device pixels, not Qt's logical ones.
  bool followForeignParent();

  // HostWindow
  void hideApplicationWindow() override {}
  void setApplicationWindowStyle(AppWindowStyle) override {}
  void terminate() override;
  void showInfoMessage(const std::string& text) override;
  [[nodiscard]] WindowSize screenSize() const override;
  WindowHandle handle() override;
  [[nodiscard]] WindowState windowState() const override { return state_; }
  void setWindowState(WindowState state) override;
  void setBorderStyle(BorderStyle style) override;
  void setStayOnTop(bool onTop) override;
  void embedAsDisabledChild(WindowHandle parent) override;
  [[nodiscard]] Rect bounds() const override;
  void setBounds(const Rect& bounds) override;
  void scaleContents(int, int) override {}  // the display controls follow the window's size
  void setClientSize(WindowSize size) override;
  void centreOnScreen() override;
  [[nodiscard]] bool hasPanel(const std::string& name) const override;
  void setPanelVisible(const std::string& name, bool visible) override;
  void hideOtherPanels(const std::string& name) override;
  void showPanelInFront(const std::string& name) override;
  [[nodiscard]] WindowSize panelSize(const std::string& name) const override;
  void installWindowProcHook(WindowProcHook hook) override { hook_ = std::move(hook); }
  bool removeWindowProcHook() override;

  // Shows the window as its state and flags say (full screen, dialog, or embedded).
  void present();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void embed(WindowHandle parent);
  // Device pixels per logical pixel of this window (the X server's pixels per Qt's).
  [[nodiscard]] double deviceRatio() const;
  // A rectangle in the X server's pixels as the logical one that covers it.
  [[nodiscard]] QRect toLogical(const Rect& r) const;

  std::map<std::string, QWidget*> panels_;
  std::vector<std::string> panelOrder_;
  WindowState state_ = WindowState::Normal;
  BorderStyle border_ = BorderStyle::Sizeable;
  bool onTop_ = false;
  WindowHandle foreignParent_ = 0;
  bool filling_ = false;  // embedded to cover the whole parent
  QWindow* foreign_ = nullptr;
  WindowProcHook hook_;
};

class QtCursor final : public Cursor {
 public:
  ~QtCursor() override;
  void showCursor(bool show) override;
  [[nodiscard]] ScreenPoint position() override;
  [[nodiscard]] int count() const { return count_; }

 private:
  int count_ = 0;
  bool hidden_ = false;
};

class QtDesktop final : public Desktop {
 public:
  [[nodiscard]] WindowHandle findDisplayPropertiesWindow() override { return 0; }
  void enableWindow(WindowHandle, bool) override {}
  void setForegroundWindow(WindowHandle) override {}
  [[nodiscard]] WindowHandle foregroundWindow() override { return 0; }
  void setScreenSaverRunning(bool) override {}
  void setTaskbarVisible(bool) override {}
  // $XDG_DATA_HOME/Pavonetrix/Screen Saver Wallpaper.bmp (the folder is created).
  [[nodiscard]] std::string wallpaperFilePath() override;
  // GNOME-like desktops: their background keys through gsettings; otherwise the X root
  // window's background. External programs get argument lists, never a shell line.
  void setWallpaper(const std::string& path, int mode, int x, int y) override;
};

// The picture-options value of GNOME's background for a wallpaper mode.
[[nodiscard]] const char* gnomePictureOption(int mode);

class QtOpener final : public UrlOpener {
 public:
  void openAddress(const std::string& address, WindowHandle owner, ShowMode mode) override;
  void addressRefused(const std::string&) override {}
};

class QtPassword final : public PasswordService {
 public:
  [[nodiscard]] PasswordSwitch passwordSwitch() override { return PasswordSwitch::Off; }
  PasswordCheck verifyPassword(WindowHandle) override { return PasswordCheck::Accepted; }
  bool changePassword(WindowHandle) override { return false; }
};

// The size of an X window, or nullopt when it does not exist (any more).
[[nodiscard]] std::optional<WindowSize> foreignWindowSize(WindowHandle window);

}  // namespace show
