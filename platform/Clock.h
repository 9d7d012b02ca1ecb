// Time as the core sees it: a millisecond tick counter and a sleep. Everything that waits
// or paces goes through this interface, so a virtual clock can run the program in
// simulated time.
#pragma once

#include <cstdint>

namespace show {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since an arbitrary start, 32 bits, wrapping like the system tick counter.
  // Callers compare two readings with a signed 32-bit subtraction, so a wrap between them
  // does no harm. Any thread.
  [[nodiscard]] virtual std::uint32_t tickCount() = 0;

  // Blocks the calling thread for about ms milliseconds; ms <= 0 only yields the processor.
  // Any thread.
  virtual void sleep(int ms) = 0;
};

}  // namespace show
