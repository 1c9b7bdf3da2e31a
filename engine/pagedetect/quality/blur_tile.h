// Measures the sharpness, noise and clipping of one part of a page.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx::pagedetect {

struct blur_tile_type {
  bool blank = false;    // Too few edges to judge; the next two are then 0.
  bool blurry = false;   // Along the rows or along the columns.
  int soft_percent = 0;  // Of all edges, in the direction that has the larger share.
  bool oversaturated = false;
  bool undersaturated = false;  // Noisy, as a picture taken in too little light is.
};

blur_tile_type measure_blur_tile(ImageView gray, const page_detect_settings_type& settings,
                                 const tetragon_type& tile);

}  // namespace eqpx::pagedetect
