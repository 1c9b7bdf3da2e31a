// Scaling of gray and colour images by the fixed ratios that have fast arithmetic of their own.
// For any other ratio see scale.h, and for 1-bit images bitonal_scale.h.
//
// Resolutions are scaled too, truncated. `result` is replaced, and may be the source itself; the
// fourth byte of its pixels is 255. kImageParam for a 1-bit source or a result without pixels.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// What becomes of the columns and rows beyond the last whole block.
enum class PartialBlocks { kDrop, kKeep };

// Each pixel is the rounded mean of a block of factor x factor. Factor 1 copies any depth.
Status reduce_image(ImageView source, int factor, Image& result,
                    PartialBlocks partial = PartialBlocks::kDrop);

inline Status reduce_image_by_2(ImageView source, Image& result,
                                PartialBlocks partial = PartialBlocks::kDrop) {
  return reduce_image(source, 2, result, partial);
}

// Blocks of 4 x 4 become 3 x 3, or blocks of 3 x 3 become 2 x 2. Partial blocks are dropped.
Status scale_image_3_4(ImageView source, Image& result);
Status scale_image_2_3(ImageView source, Image& result);

// Every pixel is repeated.
Status double_image(ImageView source, Image& result);
Status triple_image(ImageView source, Image& result);

// Blocks of 2 x 2 become 3 x 3, with means in between. An odd last column or row is repeated.
Status scale_image_3_2(ImageView source, Image& result);

}  // namespace eqpx
