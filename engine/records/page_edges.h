// The points found on the four edges of a page, with what the searches have learnt about them.

#pragma once

#include "engine/core/geometry.h"
#include "engine/core/memory.h"
#include "numeric/made_up_sides.h"

namespace eqpx {

// A point with a negative label is not in use. Labels 11 to 19 are tubes; 2 is an added point.
struct edges_struct {
  PerSide<Vector<edge_point>> points;
  Vector<edge_point> extra_edges;  // At most kMaxExtraEdges; they only widen the crop box.
  int support_label = 0;           // The winning tube; -1 when there is no page.

  int column_step = 0;  // Between the columns that gave the top and bottom points.
  int row_step = 0;     // Between the rows that gave the left and right points.
  Rect page_bounds{0, 0, 0, 0};

  PerSide<bool> fitted;
  tetragon_sides_type fits{};  // Least-squares sides.

  // For a duplex sheet: which limits of the crop box the other side's points may widen, and how
  // points are mirrored and shifted between the two sides.
  PerSide<bool> borrow;
  int x_offset = 0;
  int y_offset = 0;
  int mirror_width = 0;

  // One entry a column: 1 on or next to a vertical streak of the background.
  Vector<int> top_streaks;
  Vector<int> bottom_streaks;
  Vector<int> streak_flags;  // In both the top and the bottom band.
};

// An edge set without points, with room for those of an image of that size and no streak marked.
inline edges_struct allocate_edges(int width, int height) {
  edges_struct edges;
  for (Side side : kAllSides) {
    edges.points[side].reserve(std::max(0, is_vertical(side) ? height : width));
  }
  edges.top_streaks = edges.bottom_streaks = edges.streak_flags = Vector<int>(std::max(0, width));
  return edges;
}

}  // namespace eqpx
