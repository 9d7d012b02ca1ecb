// The Windows shell of saver.scr: every service and window the portable start
// (app/SaverApp.h) asks for, made with the Windows API. One per process, made on the main
// thread; it must outlive the SaverApp that uses it.
//
// Checklist of what maps onto what:
//   main window SlideShow        -> one window of our class; full screen is a top-most
//                                   popup over the primary monitor, the preview a disabled
//                                   child of the display settings' window
//   Image32, PrImage             -> one Win32Surface painted on the main window (the
//                                   preview picture is stretched to the window)
//   window procedure hook        -> asked first for every message the window receives
//   MirrorForm with MirrorImage  -> a top-most popup over the second monitor
//   input filter                 -> FilterMessage, called by the message loop for every
//                                   queued message before it is dispatched
//   loader failure               -> standard error and a message box titled "Screen Saver"
//   options                      -> the registry (Win32Registry.h)
//   configuration panel CfgBox   -> common controls inside the main window, which then
//                                   answers the dialog keys (Win32PanelDialog.h)
//
// Test hook for the scripted runs under Wine: SHOW_PREVIEW_DUMP=<file.bmp> writes the
// preview picture as the preview window shows it. Wine does not draw a child window into
// a window of another process, so a test cannot read the preview off the screen there.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/SaverShell.h"
#include "shells/windows/Win32PanelDialog.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Desktop.h"
#include "shells/windows/Win32Input.h"
#include "platform/win32/Win32MainThread.h"
#include "platform/win32/Win32Media.h"
#include "platform/win32/Win32Password.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Screen.h"
#include "platform/win32/Win32Surface.h"
#include "platform/win32/Win32TextRenderer.h"
#include "platform/win32/Win32Timer.h"

namespace show {

// The main window as the host component drives it. The real window is made on the first
// handle(), with the state, border and on-top setting given by then; later changes are
// applied to it at once.
class Win32MainWindow final : public HostWindow {
 public:
  Win32MainWindow() = default;
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // The close handler (the start's onWindowClosing); runs once, before the window goes, however
  // it goes: our own close, the user, or the destruction of the preview's host window.
  std::function<void()> onClose;
  // Paints the window's client area (the display control on it).
  std::function<void(HDC, const RECT&)> onPaint;
  // Made with the window (the display controls need it).
  std::function<void(HWND)> onCreated;
  // Asked for every message after the window procedure hook while a dialog lives in the
  // window (the configuration panel); an answer ends the message there.
  using DialogHandler = std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;
  void setDialog(DialogHandler handler) { dialog_ = std::move(handler); }
  // The window that owns ours when it is made (the display settings' window of "/c:HWND").
  void setOwner(HWND owner) { owner_ = owner; }
  // Registers a panel of the window by name (the host component looks its panels up).
  void addPanel(const std::string& name) { panels_.insert(name); }

  void close();
  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] HWND foreignParent() const { return foreignParent_; }

  // HostWindow
  void hideApplicationWindow() override {}  // no window of its own besides this one
  void setApplicationWindowStyle(AppWindowStyle style) override;
  void terminate() override { PostQuitMessage(0); }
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
  void scaleContents(int, int) override {}  // the display control follows the window's size
  void setClientSize(WindowSize size) override;
  void centreOnScreen() override;
  [[nodiscard]] bool hasPanel(const std::string& name) const override { return panels_.count(name) > 0; }
  void setPanelVisible(const std::string&, bool) override {}
  void hideOtherPanels(const std::string&) override {}
  void showPanelInFront(const std::string&) override {}
  [[nodiscard]] WindowSize panelSize(const std::string&) const override { return {}; }
  void installWindowProcHook(WindowProcHook hook) override;
  bool removeWindowProcHook() override;

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  [[nodiscard]] DWORD style() const;
  [[nodiscard]] DWORD exStyle() const;
  [[nodiscard]] Rect placement() const;
  void apply();
  void runClose();

  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  HWND foreignParent_ = nullptr;
  WindowState state_ = WindowState::Normal;
  BorderStyle border_ = BorderStyle::Sizeable;
  bool onTop_ = false;
  bool toolWindow_ = false;
  Rect bounds_{0, 0, 640, 480};
  std::set<std::string> panels_{"Image32", "PrImage", "PanelDisplay"};
  WindowProcHook hook_;
  DialogHandler dialog_;
  bool closed_ = false;
};

class Win32SaverShell final : public SaverShell {
 public:
  Win32SaverShell();
  ~Win32SaverShell() override;

  [[nodiscard]] Win32MainWindow& window() { return window_; }
  // Runs after the main window has painted its display control (measurements).
  std::function<void()> onPainted;
  void setPaintedHook(std::function<void()> hook) override { onPainted = std::move(hook); }
  // The application-wide input filter: the message loop shows it every queued message.
  void filterMessage(const MSG& msg);
  // The configuration panel's dialog keys: true when `msg` was used up and must not be
  // dispatched.
  bool dialogMessage(MSG& msg);
  // The display settings' window that owns the configuration panel and is disabled while it
  // is open; null for none.
  void setConfigOwner(HWND owner);

  HostWindow& mainWindow() override { return window_; }
  Desktop& desktop() override { return desktop_; }
  Cursor& cursor() override { return cursor_; }
  PasswordService& password() override { return password_; }
  UrlOpener& opener() override { return opener_; }
  MainThread& mainThread() override { return mainThread_; }
  Clock& clock() override { return clock_; }
  IntervalTimer& slideTimer() override { return timer_; }
  MediaPlayer& media() override { return media_; }
  TextRenderer& text() override { return text_; }
  ScreenCapture& screenCapture() override { return capture_; }
  SettingsStore* settingsStore() override { return &store_; }
  FolderReader* folderReader() override { return &systemFolderReader(); }
  std::unique_ptr<IntervalTimer> createTimer() override { return std::make_unique<Win32IntervalTimer>(); }

  Surface& image32() override;
  VideoPanel& panelDisplay() override;
  void showPreviewPicture(const Bitmap32& picture) override;
  std::unique_ptr<ConfigPanelView> createConfigPanel(ConfigPanel& model) override;

  void presentMainWindow() override;
  void hideMainWindow() override;
  void closeMainWindow() override { window_.close(); }

  std::optional<WindowSize> foreignParentSize() override;
  bool followForeignParent() override;

  int monitorCount() override;
  std::optional<Rect> monitorRect(int index) override;
  Surface* createMirrorWindow(const Rect& bounds) override;
  void closeMirrorWindow() override;
  // The program declares per-monitor DPI awareness (its manifest): screen sizes come in
  // pixels, and the scale only sets how many steps a transition takes.
  double deviceScale() override;
  bool screenInDevicePixels() override { return true; }

  void installInputFilter(std::function<void(const InputMessage&)> filter) override {
    filter_ = std::move(filter);
  }
  void removeInputFilter() override { filter_ = nullptr; }

  void showLoaderFailure(const std::string& why) override;

 private:
  static LRESULT CALLBACK mirrorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  Win32MainThread mainThread_;
  bool paintedPosted_ = false;  // the painted hook is on its way through the loop
  Win32Clock clock_;
  Win32IntervalTimer timer_;
  Win32Cursor cursor_;
  Win32Desktop desktop_;
  Win32Opener opener_;
  Win32Password password_;
  Win32ScreenCapture capture_;
  Win32TextRenderer text_;
  RegistrySettingsStore store_;
  Win32MediaPlayer media_;
  Win32MainWindow window_;
  std::unique_ptr<Win32Surface> image32_;
  std::unique_ptr<Win32VideoPanel> panelDisplay_;
  HWND mirrorForm_ = nullptr;
  std::unique_ptr<Win32Surface> mirrorImage_;
  std::function<void(const InputMessage&)> filter_;
  Win32ConfigPanelView* configPanel_ = nullptr;  // owned by the start
};

}  // namespace show
