// The arithmetic of the small networks, which the image engine and the detection library share
// bit for bit: 16-bit values, 32-bit sums that wrap, and the logistic function as a table.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace eqpx {

inline constexpr int kSigmoidInputBits = 8;
inline constexpr int kSigmoidReach = 4096;
inline constexpr int kSigmoidOne = 1 << 12;  // The activations have 12 fractional bits.

// Entry i is round(4096 / (1 + e^(-(i - 4096) / 256))): 0 at the start, 2048 at 4096, 4096 at the
// end.
using SigmoidTable = std::array<int16_t, 2 * kSigmoidReach>;
extern const SigmoidTable kSigmoidTable;

// Where the logistic function of `sum` lies in the table.
inline int32_t sigmoid_place(int32_t sum) {
  return std::clamp(sum, -kSigmoidReach, kSigmoidReach - 1) + kSigmoidReach;
}

// The logistic function, from 8 fractional bits to 12: 0 below -4096, 4096 above 4095.
inline int16_t fixed_sigmoid(int32_t sum) { return kSigmoidTable[sigmoid_place(sum)]; }

// `start` plus the products of `count` pairs, wrapping at 32 bits. Sums that wrap do not depend on
// their order, so the loop becomes multiply-adds of whole vectors; unrolled whole inside a loop
// over rows, it would be spread across the rows instead, one scalar at a time.
inline int32_t wrapping_dot(const int16_t* values, const int16_t* weights, int count,
                            int32_t start = 0) {
  uint32_t sum = static_cast<uint32_t>(start);
#pragma GCC unroll 1
  for (int k = 0; k < count; ++k) {
    sum += static_cast<uint32_t>(int32_t{values[k]} * weights[k]);
  }
  return static_cast<int32_t>(sum);
}

// An arithmetic shift right, by the shift taken modulo 32.
inline int32_t shifted(int32_t sum, unsigned shift) { return sum >> (shift % 32); }

}  // namespace eqpx
