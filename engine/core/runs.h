// A 1-bit image as horizontal runs, regions made of runs, and painting them back into images.
// build_region_list, among the image operations, groups runs into regions.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/image.h"

namespace eqpx {

// Runs hold 16-bit coordinates.
inline constexpr int kMaxRunImageSide = 32767;

struct run_type {
  int16_t row = 0;
  int16_t first = 0;
  int16_t last = 0;  // Included.

  constexpr int length() const { return last - first + 1; }
  bool operator==(const run_type&) const = default;
};

// The runs of one colour, row by row and from left to right.
struct run_list_type {
  Vector<run_type> runs;
  Vector<int> row_first;  // Row y's runs are [row_first[y], row_first[y + 1]).

  std::span<const run_type> row(int y) const {
    return {runs.data() + row_first[y], runs.data() + row_first[y + 1]};
  }
};

// A connected set of runs, with its bounding box.
struct region_type : Rect {
  int index = 0;
  int pixel_count = 0;
  Vector<run_type> runs;

  const Rect& box() const { return *this; }
};

using region_list_type = Vector<region_type>;

enum class RunColor { kBlack, kWhite };

// Run-length codes an image. kImageParam unless it is 1-bit and within kMaxRunImageSide.
Status bitonal_find_regions(ImageView image, run_list_type& runs,
                            RunColor color = RunColor::kBlack);

// The same for the runs that start inside `rect`; they may end to the right of it.
// kImageProcessing if the rectangle misses the image.
Status bitonal_find_regions_in_rect(ImageView image, Rect rect, run_list_type& runs,
                                    RunColor color = RunColor::kBlack);

// The painters subtract `origin` from the runs' coordinates and clip to the image.

// Make the runs white, or black, in a 1-bit image.
void bitonal_set_runs(MutableImageView image, std::span<const run_type> runs, Point origin = {});
void bitonal_clear_runs(MutableImageView image, std::span<const run_type> runs, Point origin = {});

// Paints at any depth; a 1-bit image turns white if red is 128 or more.
void image_paint_runs(MutableImageView image, std::span<const run_type> runs, Rgb color,
                      Point origin = {});

// Makes the runs black in a 1-bit image, slanted by `angle` degrees about their bottom row.
// Returns the columns touched, or {INT_MAX, 0}.
Interval run_list_extent(MutableImageView image, std::span<const run_type> runs, double angle,
                         Point origin = {});

// Whether the two share a pixel.
bool run_lists_touch(std::span<const run_type> a, std::span<const run_type> b);

}  // namespace eqpx
