// The player's pseudo-random generator: Random(n) is uniform on 0..n-1 and 0 when n <= 0.
// One generator per player, so a fixed seed reproduces a whole show (showtool render
// --seed) and two players in one process never disturb each other's sequences.
#pragma once

#include <cstdint>

namespace show {

class Random {
 public:
  explicit Random(std::uint32_t seed = 0) : state_(seed) {}

  void seed(std::uint32_t s) { state_ = s; }
  [[nodiscard]] std::uint32_t state() const { return state_; }

  // A linear congruential step; the high half of state * n picks the value, so every
  // value of 0..n-1 is equally likely to within 2^-32.
  int operator()(int n) {
    if (n <= 0) return 0;
    state_ = state_ * 0x08088405u + 1u;
    return int((std::uint64_t(state_) * std::uint64_t(n)) >> 32);
  }

 private:
  std::uint32_t state_;
};

}  // namespace show
