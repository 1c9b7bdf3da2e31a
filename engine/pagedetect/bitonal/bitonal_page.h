// Finds a page on a black or white background in a 1-bit image, as a scanner delivers it.
#pragma once

#include "engine/pagedetect/page_outline.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

// The distances in `settings` are pixels, and `outline.edges` is allocated for the image, with its
// streaks marked. `outline.fit.found` tells whether there is a page; there is a crop box anyway.
void find_page_edges(ImageView image, bool white_background,
                     const page_detect_settings_type& settings, PageOutline& outline,
                     page_result_type& result);

}  // namespace eqpx
