// Rounding and angle conversion, as every pixel computation of the kit does them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace numeric {

// Stored results were computed with this value, so it is not std::numbers::pi.
inline constexpr double kPi = 3.141592654;

constexpr double radians(double degrees) { return degrees * kPi / 180; }
constexpr double degrees(double radians) { return radians * 180 / kPi; }

// The integer part, for values that degenerate geometry may blow up: it saturates at a billion
// either way, so that two results can still be added, and NaN counts as the lowest value.
constexpr int truncate(double x) {
  constexpr int kLimit = 1'000'000'000;
  return x > -kLimit ? (x < kLimit ? static_cast<int>(x) : kLimit) : -kLimit;
}

// Rounds half away from zero.
constexpr int true_int(double x) { return truncate(x >= 0 ? x + 0.5 : x - 0.5); }

// Adds one half and truncates, which differs from true_int below zero.
constexpr int round_half_up(double x) { return truncate(x + 0.5); }

constexpr void scale_int_rounded(int& value, double factor) { value = true_int(value * factor); }
constexpr void offset_int_rounded(int& value, double offset) {
  value = round_half_up(value + offset);
}

template <class T>
constexpr T square(T x) {
  return x * x;
}

constexpr uint8_t clamp_to_byte(int value) {
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace numeric
