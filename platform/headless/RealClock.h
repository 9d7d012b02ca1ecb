// The machine's own time behind the Clock interface: a monotonic millisecond counter that
// wraps at 2^32 like the system tick count, and real sleeps.
#pragma once

#include "platform/Clock.h"

namespace show {

class RealClock final : public Clock {
 public:
  [[nodiscard]] std::uint32_t tickCount() override;
  void sleep(int ms) override;
};

}  // namespace show
