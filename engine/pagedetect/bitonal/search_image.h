// Prepares a 1-bit image for the search of a page's edges. The settings' offsets are pixels.
#pragma once

#include "engine/records/page_edges.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx::pagedetect {

// Black where a gray or colour image has contrast; white elsewhere and within the offsets.
Status binarize_for_search(ImageView input, const page_detect_settings_type& settings,
                           Image& binarized);

// Near the borders, blackens what lies outside the background's range in the gray or colour
// `input`. A 1-bit input changes nothing.
void blacken_border_foreground(ImageView input, const page_detect_settings_type& settings,
                               MutableImageView binarized);

// Fills the three streak arrays of `edges` from `bitonal`, which is `input` or was made from it.
Status mark_streak_columns(ImageView bitonal, ImageView input, bool white_background,
                           const page_detect_settings_type& settings, edges_struct& edges);

}  // namespace eqpx::pagedetect
