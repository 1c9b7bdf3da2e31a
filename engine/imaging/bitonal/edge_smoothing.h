// Smooths the outlines of black shapes in a 1-bit image by single pixels, in place.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// Removes one-pixel black bumps, except in the two rows at the top and the bottom.
void filter_bitonal_by_row_pairs(MutableImageView image);

// Fills one-pixel white notches; the second also fills pinholes. Outside the image counts as black,
// and the bits beyond the width are left black.
void apply_bitonal_table_op(MutableImageView image);
void fill_hole_mask(MutableImageView image);

}  // namespace eqpx
