// Finds the columns in which a scanner has drawn a streak through the background.
#pragma once

#include "engine/records/page_edges.h"
#include "engine/records/settings/page_detect_settings.h"
#include "engine/rectify/background_model.h"

namespace eqpx {

// Examines a band of rows at the top and one at the bottom, and fills the three streak arrays of
// `edges`, which is allocated for the image. The offsets in `settings` are pixels.
void detect_background_streaks(ImageView image, const page_detect_settings_type& settings,
                               const BackgroundModel& background, edges_struct& edges);

}  // namespace eqpx
