// The turned box around a page's edge points, which deskewing cuts out of the image.
#pragma once

#include "engine/records/page_edges.h"
#include "engine/records/page_result.h"

namespace eqpx {

// The name of a side as seen from the other side of the sheet.
constexpr Side mirrored(Side side) { return is_vertical(side) ? opposite(side) : side; }

// Where a point of one side of a sheet lies in the image of the other.
constexpr double_point_type on_other_side(const edges_struct& edges, const edge_point& point) {
  return {edges.mirror_width - (edges.x_offset + point.x), edges.y_offset + point.y};
}

// Sets the shift and size of `result` for its angle, which becomes 0 if it is below `angle_snap`
// degrees, and returns the box's corners in the image. The points of the sheet's `other_side`, if
// given, count for the sides that `edges` borrows. Points that span too little give the box of the
// whole width x height image.
tetragon_type determine_crop_box(int width, int height, const edges_struct& edges,
                                 const edges_struct* other_side, double angle_snap,
                                 page_result_type& result);

// The same, with shift and size in the form that the result's method of deskewing needs.
tetragon_type determine_use_page_corners(int width, int height, const edges_struct& edges,
                                         const edges_struct* other_side, double angle_snap,
                                         page_result_type& result);

}  // namespace eqpx
