// Brings a page's side equations in line with the corners and edge points that were kept.
#pragma once

#include "engine/pagedetect/page_outline.h"
#include "engine/rectify/source_mapping.h"

namespace eqpx {

// Straight sides with the slopes of the crop box: `c` through the page, `c_crop` through the box.
void set_linear_sides_from_corners(const page_tetragons_type& page, tetragon_sides_type& sides);

// Moves each side's crop curve outwards until it encloses the extra points and the points in use
// on that side and its neighbours.
void set_crop_constants(const edges_struct& edges, tetragon_sides_type& sides);

// Carries `corners` from their place in `reference` to the same place between the curved sides of
// `page`, into `carried`, and lays `sides` through them; `c_crop` is left alone.
Status curve_corners_and_sides(const CurvedPage& page, const tetragon_type& reference,
                               const tetragon_type& corners, tetragon_type& carried,
                               tetragon_sides_type& sides);

}  // namespace eqpx
