// Thresholds strokes against their own surroundings and flat areas against one level.
#pragma once

#include <cstdint>

#include "engine/core/image.h"

namespace eqpx {

struct LocalContrast {
  // A pixel is marked as busy when the edge magnitudes of its 5 x 5 window exceed twice this.
  uint32_t contrast = 0;
  uint8_t brightness = 0;  // Other pixels are black up to this level.
  // Where a busy pixel's threshold lies between the darkest and brightest level of its 7 x 7
  // window, in 256ths; it moves up as that darkest level rises.
  int alpha = 0;
};

// `output` is 1-bit for a gray source. For a colour source it is a colour image, in which busy
// pixels take the darkest or brightest colour next to them. The gray image `marks`, if given,
// receives 255 for busy pixels and 0 for others.
//
// The first three and last four rows are not examined: there pixels are black below `brightness`
// (or keep their colour) and `marks` is not written. The outer three columns are never busy.
// kImageParam unless the images have these depths and at least the source's size.
Status threshold_local_contrast(ImageView source, const LocalContrast& settings,
                                MutableImageView output, MutableImageView marks = {});

}  // namespace eqpx
