// The Qt shell of the Linux saver: every service and window the portable start
// (app/SaverApp.h) asks for, made with Qt on the X server. One per process, made after the
// QApplication; it must outlive the SaverApp that uses it.
//
// Checklist of what maps onto what:
//   main window SlideShow        -> QtMainWindow (QtHost.h); its close event runs onWindowClosing
//   Image32, PrImage             -> two QtSurface widgets filling the window; the preview
//                                   picture shows on PrImage, stretched
//   PanelDisplay, MPlay          -> QtVideoPanel and QtMediaPlayer (QtMedia.h), held until
//                                   the first picture is on the screen (see mediaReady)
//   CfgBox and the About window  -> QtConfigPanelView and QtAboutDialog (QtConfigPanel.h)
//   MirrorForm with MirrorImage  -> a frameless on-top window over each monitor besides the
//                                   primary, one QtSurface each, fed by one shared mirror
//   input filter                 -> QtInputFilter on the application (QtInput.h)
//   foreign parent               -> the X window the main window is embedded in
//   loader failure               -> standard error, and a message box unless quiet
#pragma once

#include <memory>
#include <vector>

#include "app/SaverShell.h"
#include "platform/FolderReader.h"
#include "platform/headless/RealClock.h"
#include "shells/linux/QtHost.h"
#include "shells/linux/QtInput.h"
#include "platform/qt/QtMainThread.h"
#include "platform/qt/QtMedia.h"
#include "platform/qt/QtScreen.h"
#include "platform/qt/QtSurface.h"
#include "platform/qt/QtTextRenderer.h"
#include "platform/qt/QtTimer.h"

class QWidget;

namespace show {

class QtSaverShell final : public SaverShell {
 public:
  // `store`: where the options of a show are kept (nullptr: package defaults only).
  explicit QtSaverShell(SettingsStore* store);
  ~QtSaverShell() override;

  // The Qt objects behind the interface, for what only this shell does (embedding into a
  // daemon's window, the close event, measurements).
  [[nodiscard]] QtMainWindow& window() { return *window_; }
  [[nodiscard]] QtSurface& image32Widget() { return *image32_; }

  HostWindow& mainWindow() override { return *window_; }
  Desktop& desktop() override { return desktop_; }
  Cursor& cursor() override { return cursor_; }
  PasswordService& password() override { return password_; }
  UrlOpener& opener() override { return opener_; }
  MainThread& mainThread() override { return mainThread_; }
  Clock& clock() override { return clock_; }
  IntervalTimer& slideTimer() override { return timer_; }
  MediaPlayer& media() override { return *media_; }
  TextRenderer& text() override { return text_; }
  ScreenCapture& screenCapture() override { return capture_; }
  SettingsStore* settingsStore() override { return store_; }
  FaceFinder* faceFinder() override { return faces_.get(); }
  FolderReader* folderReader() override { return &systemFolderReader(); }
  std::unique_ptr<IntervalTimer> createTimer() override;

  Surface& image32() override { return *image32_; }
  VideoPanel& panelDisplay() override { return *panelDisplay_; }
  void setPaintedHook(std::function<void()> hook) override;
  void showPreviewPicture(const Bitmap32& picture) override;
  std::unique_ptr<ConfigPanelView> createConfigPanel(ConfigPanel& model) override;

  void presentMainWindow() override;
  void hideMainWindow() override { window_->hide(); }
  void closeMainWindow() override { window_->close(); }

  std::optional<WindowSize> foreignParentSize() override;
  bool followForeignParent() override { return window_->followForeignParent(); }

  int monitorCount() override { return screenMonitorCount(); }
  std::optional<Rect> monitorRect(int index) override { return screenMonitorRect(index); }
  Surface* createMirrorWindow(const Rect& bounds) override;
  Surface* createMirrorWindows(const std::vector<Rect>& bounds) override;
  void closeMirrorWindow() override;
  double deviceScale() override;

  void installInputFilter(std::function<void(const InputMessage&)> filter) override;
  void removeInputFilter() override { filter_.reset(); }

  void showLoaderFailure(const std::string& why) override;
  // No message box (a daemon's hack, a scripted run): the reason goes to standard error only.
  bool quietFailures = false;

 private:
  // Brings the media player, its sound device and the video widget up; once, just after the
  // first paint (or a moment after the window shows, when Image32 is not what it shows).
  void mediaReady();

  QtMainThread mainThread_;
  RealClock clock_;
  QtIntervalTimer timer_;
  QtCursor cursor_;
  QtDesktop desktop_;
  QtOpener opener_;
  QtPassword password_;
  QtScreenCapture capture_;
  QtTextRenderer text_;
  SettingsStore* store_;
  std::unique_ptr<FaceFinder> faces_;  // nullptr in a build without a face finder
  std::unique_ptr<QtMediaPlayer> media_;
  std::unique_ptr<QtMainWindow> window_;
  QtSurface* image32_ = nullptr;
  QtSurface* prImage_ = nullptr;
  QtVideoPanel* panelDisplay_ = nullptr;
  std::vector<std::unique_ptr<QWidget>> mirrorForms_;  // one per monitor besides the primary
  std::unique_ptr<Surface> mirrorImage_;               // what the show draws, shown by them all
  std::unique_ptr<QtInputFilter> filter_;
  std::function<void()> paintedHook_;
  bool mediaReady_ = false;
};

}  // namespace show
