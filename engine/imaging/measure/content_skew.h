// Measures the skew of what is printed on a page, which may differ from that of its edges.
#pragma once

#include "engine/core/image.h"
#include "engine/records/page_result.h"

namespace eqpx {

// Sets `alt_angle` and `alt_confidence` (0 to 100) by lining up the bottoms of text lines and the
// ends of strokes, within 20 degrees of the page's top side. A page with too little on it gets the
// angle of that side and confidence 0. `threshold` is the step in gray levels that makes an edge,
// and is not used for 1-bit images.
void estimate_content_skew(ImageView image, const tetragon_type& page, int threshold,
                           deskew_params_type& params);

}  // namespace eqpx
