// Finds the areas of a gray or colour image that look like a halftone screen.
#pragma once

#include "engine/core/image.h"

namespace eqpx::imaging {

inline constexpr int kHalftoneBlock = 8;  // Pixels.

// Makes a 1-bit `mask` with one pixel for each block, black for a screen.
Status find_halftone_blocks(ImageView source, Image& mask);

}  // namespace eqpx::imaging
