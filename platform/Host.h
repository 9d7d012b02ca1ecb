// The main window and the application object as the screensaver host sees them. The host
// component (app/ScreenSaver.h) switches one window between four run modes: full-screen
// player, preview embedded in another program's window, configuration dialog, or a
// password dialog that ends the program. Every operation here is one thing the desktop
// shell does to its real window; the Windows shell maps them onto window styles and
// parents, the Linux shell onto its toolkit, and tests onto a recording fake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "graphics/Rect.h"

namespace show {

// A window of the desktop, as the number the command line carries (0 = no window).
using WindowHandle = std::int64_t;

enum class WindowState { Normal, Minimized, Maximized };
enum class BorderStyle { Sizeable, None, Dialog };
// The application's own top-level window (the one with the taskbar button).
enum class AppWindowStyle { ToolWindow, ToolWindowOnTop };

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// One message as it reaches the main window's procedure.
struct WindowMessage {
  std::uint32_t code = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
};

inline constexpr std::uint32_t kWmSysCommand = 0x0112;
inline constexpr std::uint64_t kScScreenSave = 0xF140;

// A replacement window procedure: a value answers the message and stops it; nullopt passes
// the message on to the procedure that was there before, whose result is returned.
using WindowProcHook = std::function<std::optional<std::int64_t>(const WindowMessage&)>;

class HostWindow {
 public:
  virtual ~HostWindow() = default;

  // --- the application ---
  // Hides the application's own top-level window so no taskbar button shows.
  virtual void hideApplicationWindow() = 0;
  // Replaces the whole extended style of the application's top-level window.
  virtual void setApplicationWindowStyle(AppWindowStyle style) = 0;
  // Asks the message loop to end; takes effect when the loop next runs, so the caller's
  // remaining steps still happen.
  virtual void terminate() = 0;
  // A modal information box with one OK button; returns when the user has closed it.
  virtual void showInfoMessage(const std::string& text) = 0;
  // Size of the primary screen in pixels.
  [[nodiscard]] virtual WindowSize screenSize() const = 0;

  // --- the main window (the host component's owner form) ---
  // The window's handle; the real window is created now if it does not exist yet, with
  // the state, border and on-top setting given so far.
  virtual WindowHandle handle() = 0;
  [[nodiscard]] virtual WindowState windowState() const = 0;
  virtual void setWindowState(WindowState state) = 0;
  virtual void setBorderStyle(BorderStyle style) = 0;
  virtual void setStayOnTop(bool onTop) = 0;
  // Makes the window a disabled child of `parent`: the parent's style plus child and
  // disabled, the parent's extended style, then reparented. The window keeps the position
  // it has (no placement by the system) and takes no input from then on.
  virtual void embedAsDisabledChild(WindowHandle parent) = 0;
  // Outer bounds in the coordinates of the parent (the screen for a top-level window).
  [[nodiscard]] virtual Rect bounds() const = 0;
  virtual void setBounds(const Rect& bounds) = 0;
  // Scales every control's position, size and font by num / den (den > 0).
  virtual void scaleContents(int num, int den) = 0;
  // Dialog placement: the client area takes this size and the window is centred on screen.
  virtual void setClientSize(WindowSize size) = 0;
  virtual void centreOnScreen() = 0;

  // --- panels of the main window, by name ---
  [[nodiscard]] virtual bool hasPanel(const std::string& name) const = 0;
  virtual void setPanelVisible(const std::string& name, bool visible) = 0;
  // Hides every panel of the window, nested ones included, except `name`.
  virtual void hideOtherPanels(const std::string& name) = 0;
  // Shows the panel at the window's client origin, in front of every other control.
  virtual void showPanelInFront(const std::string& name) = 0;
  [[nodiscard]] virtual WindowSize panelSize(const std::string& name) const = 0;

  // --- the window procedure ---
  // Puts `hook` in front of the window's procedure (creating the window if needed). At
  // most one hook is installed; installing again replaces it.
  virtual void installWindowProcHook(WindowProcHook hook) = 0;
  // Restores the procedure that was there before; false when no hook was installed.
  virtual bool removeWindowProcHook() = 0;
};

}  // namespace show
