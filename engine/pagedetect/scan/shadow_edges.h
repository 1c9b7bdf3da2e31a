// Moves an edge found on one row or column from the outer border of a shadow to the paper.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx::pagedetect {

// The corrected position of the edge of `side` on `line`, which is not the image's first or last.
// An edge without a shadow behind it, or too near a border, or negative, comes back unchanged.
int correct_shadow_edge(ImageView image, const page_detect_settings_type& settings, Side side,
                        int line, int edge);

}  // namespace eqpx::pagedetect
