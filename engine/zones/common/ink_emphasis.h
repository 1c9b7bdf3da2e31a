// Gray images of coloured card fields in which the field's own ink comes out dark and other
// colours light. The emphasis is chosen from the median colour differences of the zone's ink.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

enum class InkMode : int { kNeutral = 0, kBlue = 1, kRed = 3 };

struct ink_emphasis_type {
  int mode = 0;  // An InkMode; any other value adjusts nothing.
  int delta_rg = 0;
  int delta_rb = 0;
  int delta_gb = 0;
  int weight_r = 1;  // Each at least 1.
  int weight_g = 1;
  int weight_b = 1;
  int percent = 0;  // Of the colour difference by which a pixel moves.
};

// From the medians of red - green, red - blue and green - blue over the zone's ink.
ink_emphasis_type choose_ink_emphasis(int delta_rg, int delta_rb, int delta_gb, int percent);

// Either output may be null; each given one becomes an 8-bit image of the colour source's size.
// kImageProcessing when both are null.
Status convert_to_gray_with_ink_emphasis(Image* plain, Image* emphasised, ImageView image,
                                         const ink_emphasis_type& params);

}  // namespace eqpx
