// The program's start and close on any desktop: the host component picks the run mode from
// the command line, and onWindowCreated prepares the main window for it (the show, the preview
// picture, the configuration panel, or nothing for the password change); onWindowClosing runs
// the close steps when the main window goes. Everything that touches the machine goes
// through the shell (app/SaverShell.h), so the Linux and the Windows programs run the
// same start, and tests run it on fakes.
//
// A program entry does:
//   SaverApp app(shell, self, tempFolder, arguments);
//   if (app.start()) { run the message loop; }
//   if (!app.closed()) app.onWindowClosing();
//   return app.exitCode();
// and makes its main window's close call app.onWindowClosing(). Main thread only.
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PacingLog.h"
#include "app/ScreenSaver.h"
#include "app/SaverShell.h"
#include "player/Exit.h"
#include "player/SlideShow.h"
#include "transitions/TransitionEngine.h"
#include "ui/AboutWindow.h"
#include "ui/ConfigPanel.h"

namespace show {

struct SaverOptions {
  // The show draws into a window another program owns and guards (a screensaver daemon):
  // that program takes the input, stacks its window and hides the pointer, so the show
  // installs no input filter, keeps its window plain, draws at that window's size, follows
  // it, and ends when it goes away. The shell embeds the main window before Start.
  bool hosted = false;
  // How often the preview and a hosted show look at their host window, in milliseconds.
  int parentWatchMs = 500;
  // The show's random numbers start here; unset: from the time of day.
  std::optional<std::uint32_t> seed;
  // The run's clock is simulated (headless): the followed folders' source starts before the
  // first slide and has a few seconds of real time to find its first photos, and every slide
  // change waits for its photo (SlideShow::waitForPhotos), so the same folders give the same
  // screens. Such a run keeps no folder index and no place in the cycle.
  bool simulatedTime = false;
};

// The size of the preview window, which the preview picture never needs to exceed.
inline constexpr PictureSize kPreviewPictureSize{152, 112};

// The exit status of a preview (/p) started without a window id it can draw into.
inline constexpr int kExitNoPreviewWindow = 2;

class SaverApp final {
 public:
  // `arguments`: the command line after the program's name, as the host component reads
  // it. `tempFolder`: the private folder of the temporary files.
  SaverApp(SaverShell& shell, std::filesystem::path showFile, std::filesystem::path tempFolder,
           std::vector<std::string> arguments, SaverOptions options = {});
  ~SaverApp();
  SaverApp(const SaverApp&) = delete;
  SaverApp& operator=(const SaverApp&) = delete;

  // Creates the host component and the main window's mode: Loaded, then onWindowCreated, then
  // (when the window is to be seen) onWindowShown with the window presented. False when the
  // program ends without a message loop (password mode, a show that cannot be read);
  // exitCode() says how.
  bool start();
  // The main window's close handler; runs once, later calls do nothing. Stops the show,
  // deletes the temporary files, opens the exit address, saves the options (configuration),
  // releases the host component, and asks the message loop to end.
  void onWindowClosing();

  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] int exitCode() const { return exitCode_; }
  [[nodiscard]] bool saverActive() const { return saverActive_; }
  [[nodiscard]] bool previewActive() const { return previewActive_; }
  // The show (main saver and configuration); nullptr before ReadData.
  [[nodiscard]] SlideShow* player() { return player_.get(); }
  [[nodiscard]] ScreenSaverHost* host() { return host_.get(); }
  [[nodiscard]] ConfigPanel& panel() { return panel_; }
  [[nodiscard]] ExitRules* exit() { return exit_.get(); }
  [[nodiscard]] TransitionEngine& engine() { return engine_; }

  // The show has been read and is about to start (main saver): a place for the shell to
  // prepare its screen for the first picture.
  std::function<void(SlideShow&)> onShowLoaded;
  // Every event of the main saver's show and its exit rules as it happens, from reading the
  // show on (headless runs trace them). Set before start.
  std::function<void(const std::string&)> traceSink;

 private:
  void screenSaverMainSaverActive() { saverActive_ = true; }
  void screenSaverPreviewActive();
  void screenSaverConfigBoxActive();
  bool onWindowCreated();
  bool startMainSaver();
  void loadPreviewImage();
  void watchParent();
  void loaderFailure(const std::string& why);
  // The source of the folders the show follows (photos_), when it follows any: the stored
  // Folders (which the --folder flags override for a run), else for the photo show the
  // user's own photo folders.
  void makePhotoSource(const ShowPackage& package, const PlayerSettings& settings);
  PlayerServices services(Surface* mirror);
  [[nodiscard]] std::uint32_t seed() const;

  class ExitSide;
  class Steps;
  class PreviewPhotos;

  SaverShell& shell_;
  std::filesystem::path self_;
  std::filesystem::path tempFolder_;
  std::vector<std::string> arguments_;
  SaverOptions options_;
  bool saverActive_ = false;
  bool previewActive_ = false;
  bool closed_ = false;
  WindowSize frameSize_;  // the main show's frame, in device pixels
  int exitCode_ = 0;

  TransitionEngine engine_;
  PacingLog pacing_;
  // The panel's model outlives its widgets (the view below is destroyed first).
  ConfigPanel panel_;
  AboutWindow about_;
  std::string website_;
  std::unique_ptr<ConfigPanelView> panelView_;
  Surface* mirrorImage_ = nullptr;
  std::unique_ptr<IntervalTimer> clipTimer_;   // the clip watch's; outlives the show
  std::unique_ptr<IntervalTimer> frameTimer_;  // a moving picture's frames; outlives the show
  std::unique_ptr<PhotoSource> photos_;        // outlives the show and the preview that read it
  std::unique_ptr<PreviewPhotos> previewPhotos_;
  std::unique_ptr<SlideShow> player_;
  std::unique_ptr<ExitSide> exitSide_;
  std::unique_ptr<ExitRules> exit_;
  std::unique_ptr<IntervalTimer> watchParent_;
  std::unique_ptr<ScreenSaverHost> host_;
};

}  // namespace show
