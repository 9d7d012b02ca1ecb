// The system's own time behind the Clock interface: milliseconds of the performance
// counter, wrapping at 2^32 as the interface expects, and Sleep (whose 1 ms steps need
// the program's timer period of 1 ms, set by the program entry).
#pragma once

#include "platform/Clock.h"

namespace show {

class Win32Clock final : public Clock {
 public:
  [[nodiscard]] std::uint32_t tickCount() override;
  void sleep(int ms) override;
};

}  // namespace show
