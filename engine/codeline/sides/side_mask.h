// Marks where the colour steps from a document to what lies beyond one of its sides.
#pragma once

#include "engine/core/image.h"
#include "numeric/corridor.h"

namespace eqpx::sidesearch {

inline PixelRows rows_of(ImageView image) {
  return {
      {image.record().rows, static_cast<size_t>(image.height())}, image.width(), image.channels()};
}

inline bool has_color_pixels(ImageView image) { return image.is_color() && image.channels() >= 3; }

// A gray mask of the colour image's size: white, with the edge pixels of the corridor black. An
// edge pixel differs from its outer neighbour, as one beside it does, while the two pixels inside
// it are quiet. Its strength, from 255 for the corridor's least to 0 for its greatest, is below
// `threshold`.
Image create_luv_diff_mask(ImageView image, const CorridorRows& corridor, Side side, int threshold);

// Whitens `thickness` pixels either way of one of a corridor's bounds, where the mask shows the end
// of the measurement rather than an edge.
void clear_bound(MutableImageView mask, const linear_tetragon_sides_type& bounds, Side bound,
                 int thickness);

}  // namespace eqpx::sidesearch
