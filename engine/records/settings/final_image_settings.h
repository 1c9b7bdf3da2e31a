// The size that the processed page is brought to.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

// A target of 0 is not set.
struct final_image_settings_type {
  int smaller_pixel_dim = 0;
  int larger_pixel_dim = 0;
  int dpi = 0;
  double nearest_neighbor_scale_threshold = 0;  // Up to this |factor - 1|, rows are only sampled.
};

using final_scale_params = final_image_settings_type;

// Without pixel dimensions, works them out from the document's size, at the target resolution or
// else at `image_dpi`, and stores them so that the back comes out as large as the front.
Status CFinalImg_LoadSettings(SettingsStore& store, int image_dpi,
                              final_image_settings_type& settings);

}  // namespace eqpx
