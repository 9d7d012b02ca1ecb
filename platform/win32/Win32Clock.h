// The system's own time behind the Clock interface: GetTickCount, which wraps at 2^32 as
// the interface expects, and Sleep.
#pragma once

#include "platform/Clock.h"

namespace show {

class Win32Clock final : public Clock {
 public:
  [[nodiscard]] std::uint32_t tickCount() override;
  void sleep(int ms) override;
};

}  // namespace show
