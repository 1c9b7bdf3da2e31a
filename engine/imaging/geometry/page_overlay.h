// Draws the outline that page detection found, for previews.
#pragma once

#include "engine/core/image.h"
#include "engine/records/page_result.h"

namespace eqpx {

struct PageOverlay {
  bool show_both = false;  // The least-squares outline too, not just the one that is cropped.
  bool curved = false;     // The sides' curves instead of straight lines between the corners.
};

void image_draw_page_result(MutableImageView image, const page_detect_result_type& result,
                            PageOverlay overlay);

}  // namespace eqpx
