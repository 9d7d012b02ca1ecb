// The headless run mode: the program's own start (app/SaverApp.h) on a shell without a
// screen, in simulated time. showtool render and the tests run shows with it exactly as
// the desktop programs do, exit rules and close steps included; only the machine is made up:
// a virtual clock, surfaces in memory, a media device that "plays" for a fixed time, a
// pointer and keyboard fed from an input script, a password check with a fixed answer, and
// an opener that only says what it was given.
//
//   HeadlessShow show(options, text);
//   show.traceLine = ...;               // optional, before start
//   if (!show.start(showFile)) ...;     // ReadData and StartShow; show.loadError() says why
//   show.runUntil(60000);               // timers, media and transitions for 60 s
//
// Main thread only; the transition worker runs on its own thread as on a desktop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SaverApp.h"
#include "app/SaverShell.h"
#include "app/headless/HeadlessHost.h"
#include "platform/FolderReader.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessMedia.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/VirtualClock.h"
#include "player/PhotoSource.h"

namespace show {

// What a show run without a screen is like: the screen, the clock's start for random numbers,
// how long media plays, where files go.
struct HeadlessPlayerOptions {
  int width = 800;
  int height = 600;
  int monitors = 1;  // 2 adds the mirror display on a second monitor
  std::uint32_t seed = 1;
  int mediaMs = 10000;               // how long every melody and video "plays"
  SettingsStore* store = nullptr;    // the saved options; nullptr: package defaults only
  std::filesystem::path tempFolder;  // where the temporary files go (must exist)
  std::size_t cacheBudget = 0;       // picture cache budget in bytes; 0: PictureCache's default
  PhotoSource* photos = nullptr;     // the followed folders' photos (the player bench only)
};

// The player's options, and what the machine around the show is like.
struct HeadlessShowOptions : HeadlessPlayerOptions {
  ScreenPoint cursor;                     // where the pointer is when the show appears
  std::optional<bool> passwordAccepts;    // unset: no password is set
  std::filesystem::path wallpaperFolder;  // where the wallpaper command writes its file
};

// The main window without a screen: it keeps what it is told and has the options' size.
class HeadlessHostWindow final : public HostWindow {
 public:
  explicit HeadlessHostWindow(WindowSize screen) : screen_(screen) {}
  void hideApplicationWindow() override {}
  void setApplicationWindowStyle(AppWindowStyle) override {}
  void terminate() override { terminated = true; }
  void showInfoMessage(const std::string&) override {}
  [[nodiscard]] WindowSize screenSize() const override { return screen_; }
  WindowHandle handle() override { return 1; }
  [[nodiscard]] WindowState windowState() const override { return state_; }
  void setWindowState(WindowState state) override { state_ = state; }
  void setBorderStyle(BorderStyle) override {}
  void setStayOnTop(bool) override {}
  void embedAsDisabledChild(WindowHandle) override {}
  [[nodiscard]] Rect bounds() const override { return Rect::fromSize(0, 0, screen_.width, screen_.height); }
  void setBounds(const Rect&) override {}
  void scaleContents(int, int) override {}
  void setClientSize(WindowSize) override {}
  void centreOnScreen() override {}
  [[nodiscard]] bool hasPanel(const std::string&) const override { return false; }
  void setPanelVisible(const std::string&, bool) override {}
  void hideOtherPanels(const std::string&) override {}
  void showPanelInFront(const std::string&) override {}
  [[nodiscard]] WindowSize panelSize(const std::string&) const override { return {}; }
  void installWindowProcHook(WindowProcHook) override {}
  bool removeWindowProcHook() override { return false; }

  bool terminated = false;

 private:
  WindowSize screen_;
  WindowState state_ = WindowState::Normal;
};

// A password check with a fixed answer; none set when there is no answer.
class HeadlessPassword final : public PasswordService {
 public:
  explicit HeadlessPassword(std::optional<bool> accepts) : accepts_(accepts) {}
  PasswordSwitch passwordSwitch() override { return accepts_ ? PasswordSwitch::On : PasswordSwitch::Off; }
  PasswordCheck verifyPassword(WindowHandle) override {
    return accepts_.value_or(true) ? PasswordCheck::Accepted : PasswordCheck::Refused;
  }
  bool changePassword(WindowHandle) override { return false; }

 private:
  std::optional<bool> accepts_;
};

class HeadlessSaverShell final : public SaverShell {
 public:
  HeadlessSaverShell(const HeadlessShowOptions& options, TextRenderer& text);
  ~HeadlessSaverShell() override;

  // Every event of the machine, without its time (the show adds it).
  std::function<void(const std::string&)> traceSink;
  // The main window's close handler (the start's onWindowClosing).
  std::function<void()> onClose;

  // An input script's event, through the input filter the show installed.
  void feed(const ScriptEvent& event);
  // Runs the main loop and the virtual clock until `ms` simulated milliseconds, or until
  // stop() holds between two events; a transition still running is run to its end.
  void runUntil(TransitionEngine& engine, std::int64_t ms, const std::function<bool()>& stop);
  // What the main monitor shows: the screen, with the video panel (drawn as a dark test
  // card) over it while a video plays.
  [[nodiscard]] Bitmap32 screenPicture();
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] VirtualClock& virtualClock() { return clock_; }
  [[nodiscard]] VirtualTimer& virtualTimer() { return timer_; }
  [[nodiscard]] HeadlessSurface& screen() { return screen_; }
  [[nodiscard]] HeadlessSurface* mirror() { return mirror_.get(); }
  [[nodiscard]] HeadlessVideoPanel& videoPanel() { return panel_; }
  [[nodiscard]] HeadlessMediaPlayer& headlessMedia() { return media_; }
  [[nodiscard]] const std::string& loaderFailure() const { return loaderFailure_; }

  HostWindow& mainWindow() override { return window_; }
  Desktop& desktop() override { return desktop_; }
  Cursor& cursor() override { return cursor_; }
  PasswordService& password() override { return password_; }
  UrlOpener& opener() override { return opener_; }
  MainThread& mainThread() override { return loop_; }
  Clock& clock() override { return clock_; }
  IntervalTimer& slideTimer() override { return timer_; }
  MediaPlayer& media() override { return media_; }
  TextRenderer& text() override { return text_; }
  ScreenCapture& screenCapture() override { return desktop_; }
  SettingsStore* settingsStore() override { return store_; }
  FolderReader* folderReader() override { return &systemFolderReader(); }
  std::unique_ptr<IntervalTimer> createTimer() override { return std::make_unique<VirtualTimer>(clock_); }

  Surface& image32() override { return screen_; }
  VideoPanel& panelDisplay() override { return panel_; }
  void setPaintedHook(std::function<void()>) override {}
  void showPreviewPicture(const Bitmap32& picture) override { screen_.bitmap().assign(picture); }
  std::unique_ptr<ConfigPanelView> createConfigPanel(ConfigPanel&) override { return nullptr; }

  void presentMainWindow() override {}
  void hideMainWindow() override {}
  void closeMainWindow() override;

  std::optional<WindowSize> foreignParentSize() override { return std::nullopt; }
  bool followForeignParent() override { return false; }

  int monitorCount() override { return monitors_; }
  std::optional<Rect> monitorRect(int index) override;
  Surface* createMirrorWindow(const Rect& bounds) override;
  void closeMirrorWindow() override {}

  void installInputFilter(std::function<void(const InputMessage&)> filter) override {
    filter_ = std::move(filter);
  }
  void removeInputFilter() override { filter_ = nullptr; }

  void showLoaderFailure(const std::string& why) override { loaderFailure_ = why; }

 private:
  void trace(const std::string& line) {
    if (traceSink) traceSink(line);
  }

  TextRenderer& text_;
  SettingsStore* store_;
  int monitors_;
  HeadlessMainLoop loop_;
  VirtualClock clock_;
  HeadlessHostWindow window_;
  HeadlessSurface screen_;
  std::unique_ptr<HeadlessSurface> mirror_;
  VirtualTimer timer_;
  HeadlessMediaPlayer media_;
  HeadlessVideoPanel panel_;
  HeadlessDesktop desktop_;
  HeadlessCursor cursor_;
  HeadlessOpener opener_;
  HeadlessPassword password_;
  std::function<void(const InputMessage&)> filter_;
  std::string loaderFailure_;
  bool closed_ = false;
};

// The full screen run mode (/s) of the start on the headless shell.
class HeadlessShow {
 public:
  HeadlessShow(const HeadlessShowOptions& options, TextRenderer& text);
  ~HeadlessShow();

  // Every event, as "MS EVENT ARGS..." (MS: simulated milliseconds). Set before start.
  std::function<void(const std::string&)> traceLine;
  // The show has been read and is about to start (set handlers on it here).
  std::function<void(SlideShow&)> onShowLoaded;

  // Reads the show and starts it; false when it cannot be read (loadError() says why).
  bool start(const std::filesystem::path& showFile);
  void runUntil(std::int64_t ms, const std::function<bool()>& stop = {}) {
    shell_.runUntil(app_->engine(), ms, stop);
    if (SlideShow* show = app_->player()) show->waitForReadAhead();
  }
  void feed(const ScriptEvent& event) { shell_.feed(event); }
  // Closes the show as the system would at the end of a run (nothing when it has closed).
  void finish();

  [[nodiscard]] bool closed() const { return shell_.closed(); }
  [[nodiscard]] const std::string& loadError() const { return shell_.loaderFailure(); }
  [[nodiscard]] HeadlessSaverShell& shell() { return shell_; }
  [[nodiscard]] SaverApp& app() { return *app_; }
  [[nodiscard]] Bitmap32 screenPicture() { return shell_.screenPicture(); }

 private:
  HeadlessShowOptions options_;
  HeadlessSaverShell shell_;
  std::unique_ptr<SaverApp> app_;
};

}  // namespace show
