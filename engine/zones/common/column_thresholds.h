// One binarisation threshold per column of a gray field, from the histogram of a band of columns
// around it, for card backgrounds that change from left to right.
#pragma once

#include <span>

#include "engine/core/image.h"

namespace eqpx {

// Method 7 takes the valley after the dark peak, 6 the valley between two peaks, any other the
// middle of the levels present. Columns whose band holds fewer than ten pixels keep their value.
void column_threshold_profile(int method, int half_window, std::span<uint8_t> profile,
                              ImageView image);

// Widens the bands until the thresholds are smooth, then smooths and caps them.
void adaptive_column_thresholds(int method, std::span<uint8_t> work_profile,
                                std::span<uint8_t> thresholds, ImageView image);

}  // namespace eqpx
