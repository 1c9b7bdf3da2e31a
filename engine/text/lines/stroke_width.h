// Stroke width: the median length of the black runs along rows, columns and both diagonals.
#pragma once

#include "engine/core/runs.h"

namespace eqpx {

// Longer runs count as this long.
inline constexpr int kMaxStrokeWidth = 49;

// Of the ink of a 1-bit image in `box` and one pixel around it; 1 if there is none.
int estimate_stroke_width(ImageView image, const Rect& box);

// Of a region as if it stood alone on the page.
int estimate_stroke_width(const region_type& region);

// Measures what has been drawn into `box` of a white 1-bit work image, then wipes it away.
int blank_text_line_area(MutableImageView work, const Rect& box);

}  // namespace eqpx
