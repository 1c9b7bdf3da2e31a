/*
 * Clears peaks that are weak beside the strongest one of all the variants.
 */
#include "numeric/side_candidates.h"

#include <algorithm>
#include <cstdint>

namespace numeric {

void drop_weak_peaks(SideCandidates& side, int percent) {
  int strongest = 0;
  for_each_peak(
      side, [&](const proj_peak_type& peak) { strongest = std::max(strongest, peak.strength); });
  // If the strongest has 200 votes and `percent` is 40, 79 votes are cleared and 80 stay.
  const int64_t level = int64_t{strongest} * percent / 100;
  for (AngleVariant& variant : side) {
    const bool weak_variant = variant.peaks[0].strength < level;
    for (proj_peak_type& peak : variant.peaks) {
      if (weak_variant || peak.strength < level) peak.strength = 0;
    }
  }
}

}  // namespace numeric
