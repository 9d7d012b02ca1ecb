// The desktop shell as the program's start and close see it: the machine services of one
// run, the main window with its display controls, the mirror window of a second monitor,
// the application-wide input filter and the widgets of the configuration panel. The
// portable start (app/SaverApp.h) builds every run mode out of these operations, so the
// Linux and the Windows programs share it; each shell implements this interface once, and
// tests implement it with recording fakes. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Desktop.h"
#include "platform/FaceFinder.h"
#include "platform/FolderReader.h"
#include "platform/Host.h"
#include "platform/MainThread.h"
#include "platform/MediaPlayer.h"
#include "platform/Password.h"
#include "platform/ScreenCapture.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"
#include "platform/Surface.h"
#include "platform/TextRenderer.h"
#include "platform/Timer.h"
#include "player/Exit.h"
#include "ui/AboutWindow.h"
#include "ui/ConfigPanel.h"

namespace show {

// The widgets of the configuration panel CfgBox, bound to its model. The model is the
// truth: the widgets hand every user action to the model's handlers and mirror it again.
class ConfigPanelView {
 public:
  // Destroys the widgets while the model still exists (a dying widget may still signal).
  virtual ~ConfigPanelView() = default;

  // The effect preview's display control (ImgPreviewTrans), 119 x 95.
  [[nodiscard]] virtual Surface& previewSurface() = 0;
  // Brings every widget in line with the model.
  virtual void sync() = 0;
  // Starts the 200 ms preview timer; each tick calls the model's onPreviewTimer
  // while the model keeps the timer enabled.
  virtual void startPreviewTimer() = 0;
  // Shows the About window for `about` (its onWindowShown has run) and returns when the user
  // has closed it; its link label calls `link`.
  virtual void showAbout(AboutWindow& about, std::function<void()> link) = 0;
  // The main window's client size for the panel's size in design pixels (the model's
  // dialogSize); the same where a design pixel is a window pixel.
  [[nodiscard]] virtual WindowSize clientSizeFor(WindowSize designSize) { return designSize; }
  // The system's own folder picker over the panel; the chosen folder's full path (UTF-8),
  // nullopt when the user cancels or the shell has none.
  [[nodiscard]] virtual std::optional<std::string> pickFolder() { return std::nullopt; }

  // What the About, website, banner and home-page buttons do; set by the start.
  std::function<void()> onAbout, onWebsite, onBanner, onLink;
};

class SaverShell {
 public:
  virtual ~SaverShell() = default;

  // --- services of the run; each lives as long as the shell ---
  // The main window SlideShow. Closing it (CloseMainWindow, the user, the system) must
  // call the start's onWindowClosing once, before the window goes.
  [[nodiscard]] virtual HostWindow& mainWindow() = 0;
  [[nodiscard]] virtual Desktop& desktop() = 0;
  [[nodiscard]] virtual Cursor& cursor() = 0;
  [[nodiscard]] virtual PasswordService& password() = 0;
  [[nodiscard]] virtual UrlOpener& opener() = 0;
  [[nodiscard]] virtual MainThread& mainThread() = 0;
  [[nodiscard]] virtual Clock& clock() = 0;
  // The slide timer `Timer`, disabled until the show arms it.
  [[nodiscard]] virtual IntervalTimer& slideTimer() = 0;
  // The media device MPlay.
  [[nodiscard]] virtual MediaPlayer& media() = 0;
  [[nodiscard]] virtual TextRenderer& text() = 0;
  [[nodiscard]] virtual ScreenCapture& screenCapture() = 0;
  // Where the user's options of a show are kept; nullptr: package defaults only, and the
  // configuration panel cannot save.
  [[nodiscard]] virtual SettingsStore* settingsStore() = 0;
  // Finds faces for the pan and zoom, on the read-ahead worker; nullptr: none are sought.
  [[nodiscard]] virtual FaceFinder* faceFinder() { return nullptr; }
  // Reads the folders a show follows; nullptr: the show follows none (only its own items).
  [[nodiscard]] virtual FolderReader* folderReader() { return nullptr; }
  // A new timer of the main thread, disabled (the preview's watch on its host window).
  [[nodiscard]] virtual std::unique_ptr<IntervalTimer> createTimer() = 0;

  // --- the main window's controls ---
  // Image32: fills the main window; the slides are drawn on it.
  [[nodiscard]] virtual Surface& image32() = 0;
  // PanelDisplay: the hidden panel a video plays in.
  [[nodiscard]] virtual VideoPanel& panelDisplay() = 0;
  // Calls `hook` (or nothing, when empty) after each paint of Image32 on the screen.
  virtual void setPaintedHook(std::function<void()> hook) = 0;
  // PrImage: shows `picture` stretched over the whole main window in place of Image32.
  virtual void showPreviewPicture(const Bitmap32& picture) = 0;
  // Creates the widgets of the configuration panel for `model`, registered with the main
  // window as the panel named model.CfgBox.name (so the host component finds it). nullptr
  // when this shell has no such widgets: the host component then shows its message box.
  [[nodiscard]] virtual std::unique_ptr<ConfigPanelView> createConfigPanel(ConfigPanel& model) = 0;

  // Shows the main window as the host component left it: full screen on the primary
  // monitor and in front with the keyboard, a centred dialog, or inside its host window.
  virtual void presentMainWindow() = 0;
  // Hides the main window (the close's first visible step).
  virtual void hideMainWindow() = 0;
  // Closes the main window; the start's onWindowClosing runs (see mainWindow()).
  virtual void closeMainWindow() = 0;

  // --- a window another program owns (the preview's host, a daemon's window) ---
  // The size of the foreign window the main window is embedded in; nullopt when it is not
  // embedded or that window is gone.
  [[nodiscard]] virtual std::optional<WindowSize> foreignParentSize() = 0;
  // Brings the main window in line with its foreign parent (a window that fills its parent
  // follows the parent's size); false when the parent is gone.
  virtual bool followForeignParent() = 0;

  // --- monitors ---
  [[nodiscard]] virtual int monitorCount() = 0;
  // The monitor at `index` of the system's list (primary first), in screen coordinates.
  [[nodiscard]] virtual std::optional<Rect> monitorRect(int index) = 0;
  // MirrorForm with MirrorImage: a borderless window on top covering `bounds`, with a
  // display control of that size filling it, black, shown. nullptr when it cannot be made.
  [[nodiscard]] virtual Surface* createMirrorWindow(const Rect& bounds) = 0;
  // The mirror on several monitors at once: one display control whose pictures show in a
  // mirror window on each of `bounds` (each at its own resolution); closeMirrorWindow
  // closes them all. The default covers the first of them only.
  [[nodiscard]] virtual Surface* createMirrorWindows(const std::vector<Rect>& bounds) {
    return bounds.empty() ? nullptr : createMirrorWindow(bounds.front());
  }
  // Closes and frees the mirror window; nothing when there is none.
  virtual void closeMirrorWindow() = 0;
  // Device pixels per logical pixel on the primary monitor (1 without display scaling).
  // The show composes in device pixels; only its transitions' step count stays logical.
  [[nodiscard]] virtual double deviceScale() { return 1.0; }
  // True when the main window's screenSize() is in device pixels already (a program the
  // system does not scale); else it is logical and deviceScale() turns it into pixels.
  [[nodiscard]] virtual bool screenInDevicePixels() { return false; }

  // --- input ---
  // Every input message the application takes from the system passes `filter` before it
  // is delivered (the filter never stops one). Installing again replaces the filter.
  virtual void installInputFilter(std::function<void(const InputMessage&)> filter) = 0;
  virtual void removeInputFilter() = 0;

  // Tells the user that the show cannot be read (kLoaderFailureMessage) and, where a user
  // can see it, waits until the message is closed. `why` is the reason for a log.
  virtual void showLoaderFailure(const std::string& why) = 0;
};

}  // namespace show
