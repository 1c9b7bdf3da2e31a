// Builds the model of the background that the searches for a page's edges start from.
#pragma once

#include "engine/records/settings/page_detect_settings.h"
#include "engine/rectify/background_model.h"

namespace eqpx {

// Learns from the corners of the gray or colour image that is to be searched. If none of them is
// background, the model is white, black or the settings' range. The offsets are pixels.
BackgroundModel estimate_background(ImageView image, const page_detect_settings_type& settings);

}  // namespace eqpx
