// Drops edge points that lie well outside a photographed page, such as those of a finger.
#pragma once

#include "engine/records/page_edges.h"

namespace eqpx::pagedetect {

// Points outside a side stay only where they form a long run parallel to it, as those of a second
// sheet beneath the page do. `tolerance` is the width in pixels of a side's tube.
void reject_outside_edge_points(const tetragon_type& page, double tolerance, edges_struct& edges);

// Between two sets that hold the same points, in whichever frames.
void copy_edge_labels(const edges_struct& from, edges_struct& to);

}  // namespace eqpx::pagedetect
