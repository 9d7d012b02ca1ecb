/*
 * Takes ticks from the steady clock, so setting the system time does not move them.
 */
#include "platform/headless/RealClock.h"

#include <chrono>
#include <thread>

namespace show {

std::uint32_t RealClock::tickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void RealClock::sleep(int ms) {
  // Zero or less only gives up the turn.
  if (ms <= 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace show
