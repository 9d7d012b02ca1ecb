// The configuration mode of saver.scr: the panel CfgBox (Win32Panel.h) inside the main
// window, as the ConfigPanelView the start (app/SaverApp.h) drives. The controls are built
// the first time the start touches the view, so the other run modes never make them. While
// the panel is there the main window behaves as a dialog: Tab, the arrow keys and access
// keys move the focus, Enter presses Close (the default button, which saves) and Escape
// presses Cancel (which closes without saving).
//
// Test hooks for the scripted runs under Wine (no user to press a key there):
//   SHOW_PANEL_PAGE=<tab sheet name>  opens the panel on that page (tsEffects ...);
//   SHOW_PANEL_CLOSE_MS=<n>           presses Close n ms after the panel was shown, saving
//                                     the options as a user's click would.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/SaverShell.h"
#include "shells/windows/Win32Panel.h"

namespace show {

class Win32MainWindow;

class Win32ConfigPanelView final : public ConfigPanelView {
 public:
  Win32ConfigPanelView(ConfigPanel& model, Win32MainWindow& window);
  ~Win32ConfigPanelView() override;
  Win32ConfigPanelView(const Win32ConfigPanelView&) = delete;
  Win32ConfigPanelView& operator=(const Win32ConfigPanelView&) = delete;

  Surface& previewSurface() override { return view().previewSurface(); }
  void sync() override { view().sync(); }
  void startPreviewTimer() override;
  void showAbout(AboutWindow& about, std::function<void()> link) override;
  WindowSize clientSizeFor(WindowSize designSize) override;
  std::optional<std::string> pickFolder() override;

  // The main window has been shown: the focus goes to Close; the test hooks start.
  void onShown();
  // The dialog keys for a queued message; true when the message was used up.
  bool dialogMessage(MSG& msg);
  // Runs when the view is destroyed (the shell keeps a pointer to it).
  std::function<void()> onGone;

 private:
  Win32PanelView& view();
  std::optional<LRESULT> windowMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  ConfigPanel& model_;
  Win32MainWindow& window_;
  std::unique_ptr<Win32PanelView> view_;
};

// The display settings' window for the configuration mode: the one named in "/c:HWND"
// (decimal) when that is a window, else for a "/c" the window captioned "Display
// Properties"; null when there is none (no argument: the panel was started on its own).
[[nodiscard]] HWND configOwnerFromArgument(const std::string& firstArgument);

}  // namespace show
