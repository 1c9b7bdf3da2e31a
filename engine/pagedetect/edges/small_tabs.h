// Takes the points of index tabs and the like out of an outline, so that the crop cuts them off.
#pragma once

#include "engine/imaging/geometry/side_tubes.h"

namespace eqpx::pagedetect {

struct TabSearch {
  side_tube_stats_type sides;
  tetragon_type crop{};  // Gives the length of the sides,
  Rect area;             // as far as they lie in this.
  double angle = 0;      // Of the page, in degrees.
  int margin = 0;        // Pixels: the thickness of the layers that are peeled.
};

// Peels the left and right sides (kHorizontal), or the top and bottom.
void remove_small_tabs(const TabSearch& search, Axis axis, edges_struct& edges);

}  // namespace eqpx::pagedetect
