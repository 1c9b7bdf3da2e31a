// Measures how textured the background is in a band along one border of the searched area.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/precrop_roi.h"

namespace eqpx::pagedetect {

// Of the differences between pixels 16 apart along the band; each is the largest over the channels.
// A band without such pairs has 255 in both, a 1-bit image 0.
struct band_stats_type {
  int median_difference = 0;
  int variability = 0;  // From the 76th to the 98th percentile.
};

// The band is `margin` pixels wide and lies just inside the image, or inside the widened region.
band_stats_type side_band_variability(ImageView image, Side side, int margin);
band_stats_type roi_band_variability(ImageView image, Side side, int margin,
                                     const precrop_roi_type& region);

}  // namespace eqpx::pagedetect
