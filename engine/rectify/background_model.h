// A statistical model of what lies around a page, and the test of a pixel against it.
//
// A pixel's neighbourhood is 7 columns by 3 rows, so x runs from 3 to width - 4 and y from 1 to
// height - 2. Neighbourhoods are measured in gray and colour images only.
#pragma once

#include <array>
#include <span>

#include "engine/core/image.h"

namespace eqpx {

inline constexpr int kNeighbourhoodColumnReach = 3;
inline constexpr int kNeighbourhoodRowReach = 1;

// The pixels whose neighbourhood lies inside the image.
inline Rect neighbourhood_centres(const ImageBase& image) {
  return image.bounds().widened(-kNeighbourhoodColumnReach, -kNeighbourhoodRowReach);
}

// The levels of one channel in one neighbourhood.
struct WindowLevels {
  int low = 0;
  int median = 0;
  int high = 0;
  int spread = 0;
};

// One channel of the background: the ranges of the levels seen, and its colour. A new record has
// empty ranges and matches nothing.
struct bkg_stats_type {
  int median_min = 255, median = 0, median_max = 0;
  int low_min = 255, low = 0, low_max = 0;
  int high_min = 255, high = 0, high_max = 0;
  int spread_min = 255, spread = 0, spread_max = 0;
  int sample_spread = 0;  // Half the distance between the 2nd and 98th percentile of the samples.

  void widen(const WindowLevels& levels);
};

// In the pixels' byte order. A gray image is tested against the first alone.
using BackgroundModel = std::array<bkg_stats_type, 3>;

// 1 for gray, 3 for colour, 0 for 1-bit images.
inline int measured_channels(const ImageBase& image) { return image.bits() / 8; }

// Of the 21 samples: the 6th smallest, the 10th smallest and the 6th largest, for each channel.
std::array<WindowLevels, 3> window_percentile_stats(ImageView image, int x, int y);

void update_bkg_stat_ranges(ImageView image, int x, int y, BackgroundModel& model);

// Background pixels counted by channel.
struct BackgroundSamples {
  std::array<std::array<int, 256>, 3> histograms{};
  int count = 0;
  int black_count = 0;  // Of a 1-bit image, whose white pixels are the ones in `count`.
};

// A colour pixel counts only if it is gray to within `tolerance`.
void add_bkg_sample_pixel(ImageView image, int x, int y, int tolerance, BackgroundSamples& samples);

// The first level at which the running count reaches `wanted`.
int level_reaching(std::span<const int, 256> histogram, int64_t wanted);

// Sets `median` and `sample_spread` from a histogram of `count` samples.
void bkg_histogram_median_and_spread(std::span<const int, 256> histogram, int count,
                                     bkg_stats_type& stats);

// Learns a model from 21 x 21 pixels that lie 10 pixels to one side of `point`. An image under 42
// pixels either way gives a model that matches nothing.
BackgroundModel sample_corner_background_stats(ImageView image, Point point, Side side);

struct BackgroundTest {
  int bright_limit = 255;  // Above this median, smooth or unlike neighbourhoods count as page.
  int error_limit = 0;     // On the sum of a channel's deviations from the model's ranges.
  ImageView mask;          // Optional, gray, of the image's size: 255 is always background.
};

bool is_background_neighbourhood(ImageView image, int x, int y, const BackgroundModel& model,
                                 const BackgroundTest& test);

}  // namespace eqpx
