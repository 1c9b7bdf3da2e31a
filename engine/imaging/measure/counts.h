// Counts of the black pixels of a 1-bit image. Rectangles are clipped to the image.
#pragma once

#include <span>

#include "engine/core/image.h"

namespace eqpx {

// Over whole bytes of a row, bits beyond the width included.
int count_black_in_rows(ImageView image, Interval rows, Interval bytes);

int count_black_in_area(ImageView image, const Rect& area);

// One count for each row (horz) or column (vert), from the first that lies in the image. Nothing
// is written unless at least two do.
void calc_horz_projection_bw(ImageView image, const Rect& area, std::span<int> counts);
void calc_vert_projection_bw(ImageView image, const Rect& area, std::span<int> counts);

}  // namespace eqpx
