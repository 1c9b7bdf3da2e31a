// Chooses how far a neighbourhood may stray from a background model and still be background.
#pragma once

#include "engine/records/settings/page_detect_settings.h"
#include "engine/rectify/background_model.h"

namespace eqpx {

// A white threshold of this value leaves the background's brightness to be measured; a brightness
// above it is a white background.
inline constexpr int kUndecidedBrightness = 128;

// The white threshold, or if that is undecided the gray level of the model's medians.
int background_brightness(int white_threshold, const BackgroundModel& model, int bits);

// The limit for a white or a black background, or one in between if the settings prorate it.
int bkg_error_sum_limit(int white_threshold, const BackgroundModel& model, int bits,
                        const page_detect_settings_type& settings);

}  // namespace eqpx
