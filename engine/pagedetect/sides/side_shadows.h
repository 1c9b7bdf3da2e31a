// Moves the finished edge points of a page from the outer border of its shadow to the paper.
#pragma once

#include "engine/records/page_edges.h"
#include "engine/records/settings/page_detect_settings.h"
#include "engine/rectify/background_model.h"

namespace eqpx::pagedetect {

// Treats the sides that the settings name. `page` is the crop box of the points as they are; the
// caller fits the sides again afterwards. A 1-bit image is left alone.
void remove_side_shadows(ImageView image, const page_detect_settings_type& settings,
                         const BackgroundModel& background, const tetragon_type& page,
                         edges_struct& edges);

}  // namespace eqpx::pagedetect
