// The pacing log of a real run, for the pacing measurements (bench/pacing.sh, win32/pacing):
// when $SHOW_PACING_LOG names a file, it receives "first-picture MS" (program start to the
// first picture painted on the screen; with $SHOW_PACING_LAUNCH, the launcher's wall clock in
// nanoseconds since the epoch taken just before it started the program, from that launch, so
// loading the libraries counts too) and one "transition EFFECT FRAMES MS" line per
// transition (real duration from its start to the slide being complete), and "motion-frame MS"
// for each frame of a moving picture put on the screen. Both desktop
// programs get it from the one start (SaverApp), which attaches it to the show's hooks.
#pragma once

#include <chrono>
#include <fstream>
#include <string>

namespace show {

class PacingLog {
 public:
  PacingLog();
  [[nodiscard]] bool on() const { return out_.is_open(); }
  // The picture on the screen has been painted; only the first call writes.
  void onPainted();
  // One line of the show's trace: "transition ..." starts the clock of a transition; a
  // slide's tick ("load ...") and the start of its transition are logged with their times.
  void onTrace(const std::string& line);
  // The slide a transition brought is complete (logged as "shown" with its time).
  void onSlideShown(int effect, int frames);

 private:
  std::ofstream out_;
  bool firstDone_ = false;
  bool inTransition_ = false;
  std::chrono::steady_clock::time_point transitionStart_;
};

}  // namespace show
