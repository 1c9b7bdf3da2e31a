/*
 * Rounds cheque dimensions to standard ones and completes a size by its proportions.
 */
#include "engine/codeline/sides/cheque_sizes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/memory.h"

namespace eqpx::sidesearch {
namespace {

constexpr double kSnapInches = 0.1;
constexpr std::array kChequeHeights = {2.75, 3.0, 3.5, 3.666};
constexpr ChequeSize check_size_candidates[] = {
    {3, 7.25}, {3, 8.25}, {2.75, 8.5}, {3.5, 8.5}, {3.666, 8.5}, {3.666, 7.25}, {2.75, 6}};

double snapped(double inches, std::span<const double> standards) {
  for (double standard : standards) {
    // The first match wins: 3.58 lies within reach of both 3.5 and 3.666 and becomes 3.5.
    if (inches >= standard - kSnapInches && inches <= standard + kSnapInches) return standard;
  }
  return inches;
}

}  // namespace

ChequeSize snap_cheque_size(ChequeSize size) {
  return {snapped(size.height, kChequeHeights), snapped(size.width, kChequeWidths)};
}

ChequeSize match_cheque_size(ChequeSize known, double ratio) {
  if (known.is_known()) return known;
  Vector<ChequeSize> sizes;
  for (ChequeSize size : check_size_candidates) {
    // Exact equality works because snapping returns the same constants that the candidates hold. A
    // width of 8.5 leaves the heights 2.75, 3.5 and 3.666; for a ratio of 0.42 the choice is 3.5,
    // at 0.412.
    if (size.height == known.height || size.width == known.width) sizes.push_back(size);
  }
  // With nothing in agreement all sizes compete, so the result may differ from the dimension that
  // was known.
  if (sizes.empty())
    sizes.assign(std::begin(check_size_candidates), std::end(check_size_candidates));
  return std::ranges::min(
      sizes, {}, [&](ChequeSize size) { return std::abs(size.height / size.width - ratio); });
}

}  // namespace eqpx::sidesearch
