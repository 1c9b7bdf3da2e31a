// An image of how much each pixel stands out, for finding a page against its background.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// Each byte of `edges`, which gets the source's format, is 255 less the largest of its differences
// from its four neighbours and its distance from the range `lowest` to `highest` (their blue for a
// gray image). The outermost pixels are white. kBadChannel for a 1-bit source.
Status build_luv_edge_image(ImageView source, Rgb lowest, Rgb highest, Image& edges);

}  // namespace eqpx
