// Speck removal that spares a protected area and records what it removed.

#pragma once

#include "engine/core/image.h"

namespace eqpx {

// Whitens the specks of a 1-bit image that fit into size x size, except where the 1-bit `protect`
// is black, and writes `mark` into `index` for each pixel changed. Either may be empty.
Status despeckle_with_marks(int size, ImageView protect, MutableImageView image,
                            MutableImageView index, uint8_t mark);

}  // namespace eqpx
