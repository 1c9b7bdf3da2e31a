// Filters for one-dimensional profiles, and the trimming of per-row column spans.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/memory.h"

namespace eqpx {

// The rounded mean of 2 radius + 1 values; towards the ends the window shrinks to stay centred.
Vector<int> smooth_int_profile(std::span<const int> profile, int radius);
Vector<uint8_t> smooth_byte_profile(std::span<const uint8_t> profile, int radius);

// The minimum of the 2 radius + 1 values that begin at each position. The last value is in no
// window, and the positions without a window repeat the last minimum, or are 255 if there is none.
Vector<uint8_t> min_filter_byte_profile(std::span<const uint8_t> profile, int radius);

// Keeps the spans of a `width` wide image `margin` pixels from all four borders. Rows in the
// margin get kNoFirst and kNoLast.
void init_min_max_arrays(int width, int margin, std::span<int> starts, std::span<int> stops);

}  // namespace eqpx
