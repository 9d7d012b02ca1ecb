// The integer and rounding conventions every part of the player counts with. Spelled out
// here once so that effects, placement and the gradient agree to the pixel:
//   roundHalfEven  - nearest integer, halves to the even neighbour (2.5 -> 2, -2.5 -> -2)
//   truncToInt  - towards zero;  ceilToInt - the ceiling
//   truncDiv    - integer division truncating towards zero (C++'s own, named for clarity)
//   MulDiv - a * b / c with a 64-bit product, rounded to nearest with halves away from
//            zero; -1 when c is 0 or when the result does not fit in 32 bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace show {

// Values outside the int range saturate; NaN gives 0. A conversion of an out-of-range
// double is undefined behaviour, and effect arithmetic on tiny windows can produce one.
[[nodiscard]] inline int toIntSaturated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

[[nodiscard]] inline int roundHalfEven(double v) {
  double r = std::round(v);  // halves away from zero
  if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
  return toIntSaturated(r);
}

[[nodiscard]] inline int truncToInt(double v) {
  return toIntSaturated(std::trunc(v));
}

[[nodiscard]] inline int ceilToInt(double v) {
  return toIntSaturated(std::ceil(v));
}

[[nodiscard]] constexpr int truncDiv(int a, int b) {
  return a / b;
}

[[nodiscard]] constexpr int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t p = std::int64_t(a) * b;
  const std::uint64_t q = p < 0 ? std::uint64_t(-p) : std::uint64_t(p);
  const std::uint64_t d = c < 0 ? std::uint64_t(-std::int64_t(c)) : std::uint64_t(c);
  const std::uint64_t m = (2 * q + d) / (2 * d);
  const bool negative = (p < 0) != (c < 0);
  if (m > (negative ? 2147483648ull : 2147483647ull)) return -1;
  return negative ? int(-std::int64_t(m)) : int(m);
}

// Floor and ceiling of an integer quotient (b > 0), for the rasterisers.
[[nodiscard]] constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
[[nodiscard]] constexpr std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

}  // namespace show
