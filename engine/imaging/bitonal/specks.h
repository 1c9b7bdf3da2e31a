// Whitens small black components of a 1-bit image, in place. kImageParam for any other depth.
#pragma once

#include <optional>
#include <span>

#include "engine/core/image.h"
#include "engine/imaging/bitonal/regions.h"

namespace eqpx {

// Removes what fits into size x size. Sizes 1 and 2 take fast passes that spare the image's border.
Status despeckle_bitonal(MutableImageView image, int size,
                         Connectivity connectivity = Connectivity::kEight);

// The 8-connected pass for size 2. A rectangle limits it to specks that start in its rows, the last
// excluded, and in the bytes that it touches.
void filter_components_by_table(MutableImageView image, std::optional<Rect> rect = {});

struct SpeckCell {
  int count = 0;
  Rect extent{999999, 999999, 0, 0};  // Around the first pixels of the specks.
};

// Square cells, row after row, that cover an image. A speck counts where its byte begins.
struct SpeckGrid {
  std::span<SpeckCell> cells;
  int cell_size = 1;
  int cells_per_row = 0;
};

// The pass for size 2, which also tallies the specks in `grid`. Returns their number.
int remove_2x2_specks(MutableImageView image, Connectivity connectivity, const SpeckGrid& grid);

struct SizeClass {
  int width = 0;
  int height = 0;
};

// Removes the regions that are neither wider nor higher than one of the classes.
Status remove_regions_by_size_class(MutableImageView image, std::span<const SizeClass> classes,
                                    Connectivity connectivity = Connectivity::kEight);

struct ThinStrokes {
  int size_limit = 0;      // Regions below this in both directions go too; 0 turns all off.
  int area_limit = 0;      // A stroke's box is smaller than this,
  double ratio_limit = 0;  // its PrincipalAxis ratio is below this,
  double angle = 0;        // and it lies within 20 degrees of this or of a right angle to it.
};

Status remove_thin_strokes_at_angle(MutableImageView image, const ThinStrokes& strokes);

}  // namespace eqpx
