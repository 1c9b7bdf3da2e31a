// Measures the colour of what lies just outside a page, with which the page is later padded.
#pragma once

#include <array>

#include "engine/records/page_result.h"

namespace eqpx {

// The width of the sampled ring and its distance from the page, at the input image's scale.
inline constexpr int kBackgroundRingPixels = 24;

// Channels are in the pixels' byte order. All is 0 when nothing was sampled.
struct scanner_bkg_stats_type {
  int count = 0;
  std::array<int, 3> half_spread{};  // Of the 2nd and the 98th percentile.
  std::array<int, 3> low{};          // The lowest eighth ends here.
  std::array<int, 3> high{};         // The highest eighth starts here.
  std::array<int, 3> background{};   // The median of the neighbourhoods' medians.
};

// Samples the ring from `distance` to twice `distance` pixels outside the page.
scanner_bkg_stats_type measure_scanner_background(ImageView image, const tetragon_type& page,
                                                  int distance);

// Whether the measure reads row `y` of the image.
bool scanner_background_reads_row(ImageView image, const tetragon_type& page, int distance, int y);

// Measures likewise and fills `record`, unless that was done before or there are too few samples.
// It counts as done afterwards.
void record_scanner_background(ImageView image, const tetragon_type& page, int distance,
                               scanner_background_record& record);

}  // namespace eqpx
