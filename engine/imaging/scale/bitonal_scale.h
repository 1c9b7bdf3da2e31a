// Scaling of 1-bit images by whole factors. Resolutions are scaled too, truncated.
//
// `result` is replaced, and may be the source itself. kImageParam for a deeper source, a factor
// below 1 or a result without pixels.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// Keeps the even columns of the even rows. Reports a result without pixels as kMemoryAlloc.
Status subsample_bitonal_by_2(ImageView source, Image& result);

// Two black pixels in a block of four make a black one, so thin strokes survive.
Status halve_bitonal_image(ImageView source, Image& result);

// Factor 2 halves as above; with a larger one a block turns black by strict majority.
Status reduce_bitonal_image(ImageView source, int factor, Image& result);

// Repeats every pixel. To undo a reduction that dropped partial blocks, ask for the old `width` and
// `height`: up to factor - 1 further columns and rows repeat the last. Other sizes are ignored.
Status enlarge_bitonal_image(ImageView source, int factor, Image& result, int width = 0,
                             int height = 0);

}  // namespace eqpx
