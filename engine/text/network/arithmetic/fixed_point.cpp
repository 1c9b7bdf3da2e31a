/*
 * Fills the logistic table once, when the program initialises its globals, rounding halves up so
 * that later lookups need no floating-point arithmetic.
 */
#include "engine/text/network/arithmetic/fixed_point.h"

#include <cmath>

namespace eqpx {

const SigmoidTable kSigmoidTable = [] {
  SigmoidTable table;
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    const double x = std::ldexp(i - kSigmoidReach, -kSigmoidInputBits);
    table[i] = static_cast<int16_t>(std::floor(kSigmoidOne / (1 + std::exp(-x)) + 0.5));
  }
  return table;
}();

}  // namespace eqpx
