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
  out_ << "first-picture " << millisecondsSince(kProgramStart) << std::endl;
}

void PacingLog::onTrace(const std::string& line) {
  if (line.rfind("transition ", 0) != 0) return;
  transitionStart_ = std::chrono::steady_clock::now();
  inTransition_ = true;
}

void PacingLog::onSlideShown(int effect, int frames) {
  if (!on() || !inTransition_) return;
  inTransition_ = false;
  out_ << "transition " << effect << " " << frames << " " << millisecondsSince(transitionStart_) << std::endl;
}

}  // namespace show
