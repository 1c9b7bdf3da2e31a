// The levels and the dominant colour of a page, sampled every `step` rows and columns inside it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/image.h"

namespace eqpx {

using Histogram = std::array<int, 256>;

// The first of the `levels` at which half of their counts, rounded down, is reached.
uint8_t histogram_median(const Histogram& counts, Interval levels = {0, 255});

struct ColorSampling {
  int margin = 0;  // Kept clear of the page's sides and the image's, in pixels at 300 dpi.
  int step = 1;
  int bins = 8;  // For each channel.
};

// The colour of the fullest bin other than the darkest, refined by the median around it. Gray and
// 1-bit images give a gray.
Rgb build_quantized_color_histogram(ImageView image, const tetragon_type& page,
                                    const ColorSampling& sampling);

struct GrayHistogram {
  Histogram counts{};
  std::optional<uint8_t> lowest;  // Both are absent if nothing was counted.
  std::optional<uint8_t> highest;
  uint8_t most_frequent = 0;
};

// With 1-bit masks of the image's size, a pixel counts only if the byte that holds it is all white
// in `white_mask` and all black in `black_mask`.
GrayHistogram gray_histogram_in_tetragon(ImageView gray, const tetragon_type& page, int step,
                                         ImageView white_mask = {}, ImageView black_mask = {});

// Taken over all channels together.
struct ColorLevels {
  std::optional<uint8_t> low;  // Both are absent if there are too few samples.
  std::optional<uint8_t> high;
  uint8_t most_frequent = 0;
};

// The first levels, from either end, at which more than the given percentage has been passed.
ColorLevels color_histograms_in_tetragon(ImageView image, const tetragon_type& page, int step,
                                         double low_percent, double high_percent);

}  // namespace eqpx
