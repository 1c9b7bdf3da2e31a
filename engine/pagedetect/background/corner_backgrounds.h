// Decides which of an image's four corners show the background rather than the page.
#pragma once

#include "engine/records/settings/page_detect_settings.h"
#include "engine/rectify/background_model.h"

namespace eqpx::pagedetect {

struct CornerBackgrounds {
  Vector<Rect> patches;          // Of the corners that are background.
  BackgroundSamples samples;     // Of those patches.
  bool any_gray_sample = false;  // In any corner, accepted or not.
};

// Samples a square of `patch_size` pixels in each corner of a gray or colour image, inside the
// settings' offsets, which are pixels.
CornerBackgrounds classify_corner_backgrounds(ImageView image, int patch_size,
                                              const page_detect_settings_type& settings);

// Widens the model's ranges by every neighbourhood that lies within `patch`.
void learn_patch_ranges(ImageView image, const Rect& patch, BackgroundModel& model);

}  // namespace eqpx::pagedetect
