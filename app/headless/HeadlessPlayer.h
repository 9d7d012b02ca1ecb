// The main saver without a screen: the player logic (SlideShow) on the headless platform,
// with simulated time. showtool render, the tests and the benchmarks run shows with it.
//
//   HeadlessPlayer p(options, textRenderer, readPicture);
//   if (!p.load(showFile)) ...;        // ReadData; p.window().LoadError says why
//   p.start();                          // StartShow
//   p.runFor(60000);                    // timers, media and transitions for 60 s
//
// Main thread only; the transition worker runs on its own thread as in the real player.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessMedia.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/VirtualClock.h"
#include "player/SaverMain.h"
#include "transitions/TransitionEngine.h"

namespace show {

struct HeadlessPlayerOptions {
  int width = 800;
  int height = 600;
  int monitors = 1;  // 2 adds the mirror display on a second monitor
  std::uint32_t seed = 1;
  int mediaMs = 10000;               // how long every melody and video "plays"
  SettingsStore* store = nullptr;    // the saved options; nullptr: package defaults only
  std::filesystem::path tempFolder;  // where the temporary files go (must exist)
  std::size_t cacheBudget = 0;       // picture cache budget in bytes; 0: PictureCache's default
};

class HeadlessPlayer {
 public:
  HeadlessPlayer(const HeadlessPlayerOptions& options, TextRenderer& text, PictureDecoder decode);
  ~HeadlessPlayer();

  // ReadData for the main saver.
  bool load(const std::filesystem::path& show);
  // StartShow.
  void start();
  // Runs the show until `ms` simulated milliseconds have passed since the start of the
  // clock, or until stop() holds between two events. A transition still running at the
  // end is run to its end.
  void runUntil(std::int64_t ms, const std::function<bool()>& stop = {});
  // Stops the timer, the media and any transition (the show's part of closing).
  void finish();

  [[nodiscard]] SlideShow& window() { return *window_; }
  [[nodiscard]] VirtualClock& clock() { return clock_; }
  [[nodiscard]] TransitionEngine& engine() { return engine_; }
  [[nodiscard]] HeadlessSurface& screen() { return screen_; }
  [[nodiscard]] HeadlessSurface* mirror() { return mirror_.get(); }
  [[nodiscard]] HeadlessVideoPanel& panel() { return panel_; }
  [[nodiscard]] HeadlessMediaPlayer& media() { return media_; }
  [[nodiscard]] VirtualTimer& timer() { return timer_; }

  // What the main monitor shows: the screen, with the video panel (drawn as a dark test
  // card) over it while a video plays.
  [[nodiscard]] Bitmap32 screenPicture() const;

  // Every event, as "MS EVENT ARGS..." (MS: simulated milliseconds). Set before Load.
  std::function<void(const std::string&)> traceLine;

 private:
  void trace(const std::string& event);

  HeadlessPlayerOptions options_;
  HeadlessMainLoop loop_;
  VirtualClock clock_;
  TransitionEngine engine_;
  HeadlessSurface screen_;
  std::unique_ptr<HeadlessSurface> mirror_;
  VirtualTimer timer_;
  HeadlessMediaPlayer media_;
  HeadlessVideoPanel panel_;
  HeadlessDesktop desktop_;
  std::unique_ptr<SlideShow> window_;
};

}  // namespace show
