/*
 * Writes a progress line over itself, with the time left worked out from the pace so far. update
 * draws what format builds and, without an erase sequence, remembers its width, which the next
 * update and finish need to blank the old text.
 */
#include "tools/showkit/Progress.h"

#include <cmath>

#include "tools/showkit/PackCheck.h"

namespace showtool {

std::string ProgressLine::format(const char* what, size_t done, size_t total, int64_t bytes,
                                 int64_t totalBytes, double secondsSpent) {
  std::string line = std::string(what) + " " + std::to_string(done) + "/" + std::to_string(total) + " files";
  if (bytes > 0) {
    line += ", " + readableBytes(bytes);
    if (totalBytes > 0) line += " of " + readableBytes(totalBytes);
  }
  // The rest at the pace so far, by bytes when their total is known.
  double share = 0;
  if (totalBytes > 0)
    share = double(bytes) / double(totalBytes);
  else if (total > 0)
    share = double(done) / double(total);
  // Tiny shares give wild guesses, and 0 would divide by zero. A quarter done after 10 seconds
  // gives 10 * 0.75 / 0.25 = 30, shown as "0:30 left".
  if (share > 0.01 && share < 1 && secondsSpent > 1) {
    const long left = std::lround(secondsSpent * (1 - share) / share);
    char text[32];
    std::snprintf(text, sizeof text, ", %ld:%02ld left", left / 60, left % 60);
    line += text;
  }
  return line;
}

void ProgressLine::update(const char* what, size_t done, size_t total, int64_t bytes, int64_t totalBytes) {
  if (style_ == ProgressStyle::None) return;
  const auto now = std::chrono::steady_clock::now();
  // The first call, and one with `done` equal to `total`, are drawn however soon they come.
  if (shown_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  shown_ = true;
  const double spent = std::chrono::duration<double>(now - start_).count();
  const std::string line = format(what, done, total, bytes, totalBytes, spent);
  if (style_ == ProgressStyle::Terminal) {
    std::fprintf(out_, "\r\033[K%s", line.c_str());
  } else {
    // A line of 35 characters over one of 40 gets 5 spaces to cover the old end.
    std::fprintf(out_, "\r%s%s", line.c_str(),
                 std::string(width_ > line.size() ? width_ - line.size() : 0, ' ').c_str());
    width_ = line.size();
  }
  std::fflush(out_);
}

void ProgressLine::finish() {
  // A second call does nothing, so the destructor can follow an explicit finish.
  if (!shown_) return;
  if (style_ == ProgressStyle::Terminal)
    std::fprintf(out_, "\r\033[K");
  else
    std::fprintf(out_, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(out_);
  shown_ = false;
  width_ = 0;
}

}  // namespace showtool
