// Measures how textured the background is in a band along one border of the searched area.
#pragma once

#include <array>

#include "engine/core/image.h"
#include "engine/records/settings/precrop_roi.h"

namespace eqpx::pagedetect {

// Percentile tables of the differences between pixels 16 apart along a band, in one channel. Entry
// k of each table is a level of difference: the least that more than k% of the differences reach
// (`above_pct`), that at least (k + 1/2)% reach (`half_pct`) and that at least (k + 1)% reach
// (`reach_pct`). Levels are found in one walk up the histogram that takes a `reach_pct` entry of 0
// for 1 once it passes that level, so 1 is the least a band that is not uniform gets there.
struct band_stats_type {
  std::array<uint8_t, 100> above_pct;
  std::array<uint8_t, 100> half_pct;
  std::array<uint8_t, 100> reach_pct;
  uint8_t variability;  // From the 76th to the 98th percentile, at least 0.

  int median_difference() const { return half_pct[50]; }
};

// One record for each channel: three for a colour image, one for gray and none for 1-bit. A band
// without pairs keeps the tables' starting values (255, 255 and 0), so its variability is 255.
struct BandVariability {
  int channels = 0;
  std::array<band_stats_type, 3> stats{};

  // Over the channels; 0 without any.
  int largest(int (*measure)(const band_stats_type&)) const;
};

// The band is `margin` pixels wide and lies just inside the image, or inside the widened region.
BandVariability side_band_variability(ImageView image, Side side, int margin);
BandVariability roi_band_variability(ImageView image, Side side, int margin,
                                     const precrop_roi_type& region);

}  // namespace eqpx::pagedetect
