// Completing a camera's optics from a table of known phones.

#pragma once

#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

// Fills in a focal length or sensor size of 0 from the device's model or, for an unknown model,
// from the row that the settings name. Without a sensor size the camera's pose is not estimated.
void complete_camera_optics(page_detect_settings_type& settings);

}  // namespace eqpx
