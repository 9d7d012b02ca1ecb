// The player's test bench: the show (SlideShow) on the headless shell's machine, with
// simulated time and without the start around it (no run mode, no exit rules, no close
// steps). The player tests, the fuzzer and the benchmarks run shows with it; a run of the
// whole program without a screen is HeadlessShow (HeadlessSaverShell.h).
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

#include "app/headless/HeadlessSaverShell.h"
#include "player/SlideShow.h"
#include "transitions/TransitionEngine.h"

namespace show {

class HeadlessPlayer {
 public:
  // decodeInto (optional): how the read-ahead worker decodes into recycled pictures.
  HeadlessPlayer(const HeadlessPlayerOptions& options, TextRenderer& text, PictureDecoder decode,
                 PictureDecoderInto decodeInto = {});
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
  [[nodiscard]] VirtualClock& clock() { return shell_.virtualClock(); }
  [[nodiscard]] TransitionEngine& engine() { return engine_; }
  [[nodiscard]] HeadlessSurface& screen() { return shell_.screen(); }
  [[nodiscard]] HeadlessSurface* mirror() { return shell_.mirror(); }
  [[nodiscard]] HeadlessVideoPanel& panel() { return shell_.videoPanel(); }
  [[nodiscard]] HeadlessMediaPlayer& media() { return shell_.headlessMedia(); }
  [[nodiscard]] VirtualTimer& timer() { return shell_.virtualTimer(); }

  // What the main monitor shows: the screen, with the video panel (drawn as a dark test
  // card) over it while a video plays.
  [[nodiscard]] Bitmap32 screenPicture() { return shell_.screenPicture(); }

  // Every event, as "MS EVENT ARGS..." (MS: simulated milliseconds). Set before Load.
  std::function<void(const std::string&)> traceLine;

 private:
  void trace(const std::string& event);

  HeadlessSaverShell shell_;
  TransitionEngine engine_;
  std::unique_ptr<IntervalTimer> clipTimer_;
  std::unique_ptr<IntervalTimer> frameTimer_;
  std::unique_ptr<SlideShow> window_;
};

}  // namespace show
