// Judges whether a photographed page is sharp and well exposed.
#pragma once

#include "engine/records/page_result.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

// Writes the blur score and spread and the three verdicts of `result`; all are 0 when the settings
// ask for no check or the page is too small. A page without any edges counts as blurry.
// kImageParam for a 1-bit image.
Status check_blur_and_saturation(ImageView image, const page_detect_settings_type& settings,
                                 const tetragon_type& page, page_detect_result_type& result);

}  // namespace eqpx
