// One line of progress on a terminal, rewritten in place: what is being done, parts done
// out of all, bytes and the time left. Says nothing when the output is not a terminal, so
// logs and scripts stay clean.

// How the line is rewritten: not at all (a file or a pipe), by a carriage return and spaces
// over what was there (any console), or with the terminal's erase sequence (a terminal, or
// a Windows console that takes escape sequences).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace showtool {

enum class ProgressStyle { None, CarriageReturn, Terminal };

class ProgressLine {
 public:
  ProgressLine(std::FILE* out, ProgressStyle style) : out_(out), style_(style) {}
  ~ProgressLine() { finish(); }

  // `bytes` of `totalBytes` (0 when not known). Redrawn at most ten times a second.
  void update(const char* what, size_t done, size_t total, int64_t bytes = 0, int64_t totalBytes = 0);
  // Clears the line, so what is printed next starts at the left margin.
  void finish();

  // The text of a line, for the tests: "writing 3/10 files, 1.2 MiB of 4.0 MiB, 0:12 left".
  static std::string format(const char* what, size_t done, size_t total, int64_t bytes, int64_t totalBytes,
                            double secondsSpent);

 private:
  std::FILE* out_;
  ProgressStyle style_;
  bool shown_ = false;
  size_t width_ = 0;  // of the line shown, for the spaces that clear it without escapes
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace showtool
