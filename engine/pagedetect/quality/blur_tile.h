// Measures the sharpness, noise and clipping of one part of a page.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx::pagedetect {

// Edges are five-pixel steps or ramps along rows (`_h`) or columns (`_v`). Soft ones rise by more
// than `noise_threshold` but not by more than `edge_threshold`; sharp ones by more.
struct blur_tile_type {
  int soft_h = 0;
  int sharp_h = 0;
  int soft_v = 0;
  int sharp_v = 0;
  int clipped = 0;  // Samples at 255.
  int samples = 0;
  int jitter = 0;  // The difference between close pixels that only a few reach.
  int edge_threshold = 0;
  int noise_threshold = 0;
  int flat_tolerance = 0;  // The largest difference beside a sharp step.

  bool blank = false;    // Too few edges to judge; the next two are then 0.
  bool blurry = false;   // Along the rows or along the columns.
  int soft_percent = 0;  // Of all edges, in the direction that has the larger share.
  bool oversaturated = false;
  bool undersaturated = false;  // Noisy, as a picture taken in too little light is.
};

blur_tile_type measure_blur_tile(ImageView gray, const page_detect_settings_type& settings,
                                 const tetragon_type& tile);

}  // namespace eqpx::pagedetect
