#include "app/PacingLog.h"

#include <cstdlib>

namespace show {

namespace {

// Taken while the program loads, so "first-picture" counts from the program's start.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

double millisecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

PacingLog::PacingLog() {
  if (const char* path = std::getenv("SHOW_PACING_LOG"); path && *path) out_.open(path, std::ios::app);
}

void PacingLog::onPainted() {
  if (!on() || firstDone_) return;
  firstDone_ = true;
  double ms = millisecondsSince(kProgramStart);
  if (const char* launch = std::getenv("SHOW_PACING_LAUNCH"); launch && *launch) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    ms = double(now.count() - std::strtoll(launch, nullptr, 10)) / 1e6;
  }
  out_ << "first-picture " << ms << std::endl;
}

void PacingLog::onTrace(const std::string& line) {
  // The slide timer's tick and the start of its transition, for the cadence of the slides:
  // the time between them is what the change waited for (the next slide still being made).
  if (on() && line.rfind("load ", 0) == 0) out_ << "tick " << millisecondsSince(kProgramStart) << std::endl;
  // A moving picture's frame, put on the screen: the frames' cadence is the motion's smoothness.
  if (on() && line.rfind("motion ", 0) == 0)
    out_ << "motion-frame " << millisecondsSince(kProgramStart) << std::endl;
  if (line.rfind("transition ", 0) != 0) return;
  transitionStart_ = std::chrono::steady_clock::now();
  if (on()) out_ << "transition-start " << millisecondsSince(kProgramStart) << std::endl;
  inTransition_ = true;
}

void PacingLog::onSlideShown(int effect, int frames) {
  if (!on()) return;
  out_ << "shown " << millisecondsSince(kProgramStart) << std::endl;
  if (!inTransition_) return;
  inTransition_ = false;
  out_ << "transition " << effect << " " << frames << " " << millisecondsSince(transitionStart_) << std::endl;
}

}  // namespace show
