// How much of each side of a crop box is borne out by edge points, and what to do about weak sides.
#pragma once

#include "engine/pagedetect/page_outline.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

// Writes the crop confidences of `result`, which may exceed 100. Only the parts of `box` within
// `area` count, and points nearer to it than `tube_width`. A borrowed side takes the better of its
// own points and those of the sheet's `other_side`, if that is given.
void determine_crop_confidences(const edges_struct& edges, const edges_struct* other_side,
                                const Rect& area, double tube_width, const tetragon_type& box,
                                page_result_type& result);

// Adds extra points that let `box` run out to the border of `area` on its weak sides. Returns
// false if too few sides are good, and the whole image is to be kept instead.
bool complete_low_confidence_sides(const page_detect_settings_type& settings, const Rect& area,
                                   const tetragon_type& box, edges_struct& edges,
                                   page_result_type& result);

// The overall confidence is that of the weakest side.
void update_crop_confidence(page_result_type& result);

bool has_side_points(const edges_struct& edges);

}  // namespace eqpx
