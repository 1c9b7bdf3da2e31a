// Resamples a photographed page into its target rectangle: by its corners, by its curved sides, or
// by both. The source is gray or colour (else kBadChannel) and is left alone, so that a caller can
// try another way after a failure. `result` may be the source's image; it changes only on success.
#pragma once

#include "engine/core/image.h"
#include "engine/rectify/cell_corrections.h"
#include "engine/rectify/page_geometry.h"

namespace eqpx {

struct WarpFrame {
  int width = 0;  // Of the part that is resampled, from the top-left pixel on.
  int height = 0;
  Rgb fill;                       // For pixels without a source. A gray image takes the blue.
  bool keep_source_size = false;  // The result is as large as the source, the rest filled.
  Point padding{};                // Otherwise, filled columns and rows beyond the resampled part.
  const CellCorrections* corrections = nullptr;  // Lighting to correct as the source is read.
};

// `homography` leads from the target to the page.
Status rectangularize_image_projective(ImageView source, const WarpFrame& frame,
                                       const Homography& homography, Image& result);

// Keeps each pixel's place between the sides of `target` and between the curved `sides`.
Status rectangularize_image_sides(ImageView source, const WarpFrame& frame,
                                  const tetragon_sides_type& sides, const tetragon_type& target,
                                  Image& result);

// Follows the homography of `rect` onto the straight `page`, and from there to the curved `sides`.
Status rectangularize_image_curvature(ImageView source, const WarpFrame& frame,
                                      const tetragon_sides_type& sides, const tetragon_type& page,
                                      const rect_param_typeB& rect, Image& result);

}  // namespace eqpx
