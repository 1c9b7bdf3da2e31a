// Groups components into lines for one reading direction. The boxes are turned so that the lines
// run horizontally, lines are seeded on the most frequent baselines, and the result is turned back.
#pragma once

#include "engine/records/settings/find_text_settings.h"
#include "engine/text/lines/line_candidate.h"

namespace eqpx::textlines {

// `angle` is 0, 90, 180 or 270 degrees, and `page` the 1-bit image that the components come from.
// Both append to the list of the angle's direction.

// Finds complete and scored lines, with their dots and marks.
void group_components_into_lines(ImageView page, const Components& components, int angle,
                                 const find_text_settings_type& settings, PageLines& lines);

// Finds only the cores of lines, which is enough to tell text from noise.
void group_components_for_mask(ImageView page, const Components& components, int angle,
                               const find_text_settings_type& settings, PageLines& lines);

constexpr Axis direction_of_angle(int angle) {
  return angle % 180 == 0 ? Axis::kHorizontal : Axis::kVertical;
}

}  // namespace eqpx::textlines
