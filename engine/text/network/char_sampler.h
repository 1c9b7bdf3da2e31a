// Resamples a box of a page into the network grid: by exact area weights, aspect kept, centred and
// turned a quarter turn clockwise, so that pixel (x, y) goes to row x and the y-th column from the
// right. A 1-bit image gives ink coverage (255 is black), an 8-bit image its gray level.
#pragma once

#include "engine/core/image.h"
#include "engine/text/network/char_grid.h"

namespace eqpx {

struct GridOptions {
  bool with_surround = false;  // Fill the margin too, from a box enlarged by a fifth.
  bool stretch = false;        // Stretch the contrast, at most fourfold.
  bool invert = false;         // With `stretch`: invert a grid that is mostly bright.
};

// `box` is clamped to the image, which is 1-bit or 8-bit.
CharGrid sample_char_grid(ImageView image, Rect box, const GridOptions& options = {});

// Which side of the box is scaled to fill the square. Only kLongSide centres the other.
enum class FitMode { kLongSide, kWidth, kHeight };

struct SampledExtent {
  int rows = 0;     // The box's scaled width.
  int columns = 0;  // Its scaled height.
};

// These draw `box`, which lies in the image, into the central `cells` x `cells` of the grid. They
// write only the cells that it covers.
SampledExtent sample_char_box_bitonal(ImageView image, Rect box, int cells, CharGrid& grid,
                                      FitMode fit = FitMode::kLongSide);
SampledExtent sample_char_box_gray(ImageView image, Rect box, int cells, CharGrid& grid,
                                   FitMode fit = FitMode::kLongSide);

}  // namespace eqpx
