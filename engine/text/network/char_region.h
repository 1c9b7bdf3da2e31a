// What character finders do to a connected region before a network sees it: a cheap test of its
// shape, and a cleaner cut of it when it is tiny.
#pragma once

#include "engine/core/runs.h"
#include "engine/imaging/measure/shape.h"
#include "engine/text/network/char_grid.h"

namespace eqpx {

// The defaults are those of the font detector. Roundness is the smaller principal moment over the
// larger: 1 for a disc, near 0 for a stroke.
struct CharShapeLimits {
  int run_threshold = 3;  // A row or column that crosses more strokes than this is busy.
  int min_side = 0;       // Pixels.
  int max_density_percent = 75;
  int min_density_percent = 4;
  int size_divisor = 4;  // The region's longer side is at most the image's over this.
  double max_aspect = 3.0;
  double round_limit = 0.18;       // Below this roundness a diagonal region is refused,
  double elongation_floor = 0.05;  // and below this one any region of a character's proportions.
  int min_area = 20;               // Pixels at 200 dpi.
  int angle_tolerance = 25;        // Degrees from a diagonal.
};

// Whether `region` of the 1-bit `image` could be a character. Very thin strokes pass whatever their
// size and density.
bool is_char_like_region(const CharShapeLimits& limits, ImageView image, const region_type& region);

// The stricter half of that test: size, proportions, density and moments, thin strokes or not.
bool has_char_shape(const CharShapeLimits& limits, ImageView image, const region_type& region);

// The other half: at most a third of the rows, and of the columns, cross more strokes than this.
bool is_mostly_simple(const RunProfiles& profiles, int run_threshold);

// A 1-bit picture of the region alone, in black, with `margin` white pixels around its box.
Image isolate_region(const region_type& region, int margin = 0);

// Whether the pixel at `x` of an 8-bit or 24-bit row is ink. Green counts four times.
inline bool is_ink_below(const uint8_t* row, int x, int channels, int threshold) {
  const uint8_t* pixel = row + x * channels;
  return channels < 3 ? pixel[0] < threshold : pixel[0] + 4 * pixel[1] + pixel[2] < 6 * threshold;
}

inline constexpr int kMaxSmallBoxSide = 19;

// Makes `enlarged` the 1-bit picture of `box`, twice as large, or three times up to 9 pixels.
// kImageParam for a 1-bit source, or a box that is not small or not inside it.
Status extract_text_line_image(ImageView source, const Rect& box, int threshold, Image& enlarged);

// The grid of a region of `bitonal`, which is `source` cut at `threshold`. A small box is taken
// from a gray or colour source by extract_text_line_image.
CharGrid sample_char_candidate(ImageView source, ImageView bitonal, const Rect& box, int threshold);

}  // namespace eqpx
