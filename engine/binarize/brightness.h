// Chooses the level that divides flat areas into paper and ink, from the flat pixels that lie next
// to the bright and the dark sides of edges.
#pragma once

#include "engine/binarize/page_area.h"
#include "engine/records/settings/binarize_settings.h"

namespace eqpx::binarization {

struct BrightnessThresholds {
  int main = 0;
  int picture = kMaxLevel;  // For what the picture mask covers.
};

// `marks` holds a Mark for each pixel of `gray`.
BrightnessThresholds auto_brightness_threshold(ImageView gray, ImageView marks,
                                               const PageArea& area,
                                               const binarize_settings_type& settings);

}  // namespace eqpx::binarization
