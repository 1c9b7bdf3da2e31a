// The points at which a document's border was seen, side by side.
#pragma once

#include <span>
#include <vector>

#include "numeric/made_up_sides.h"
#include "vel/machine_vision/geometry/tetragon_geometry.h"

namespace tavex::vel::machine_vision {

using numeric::add_extra_edge;
using numeric::edge_point;
using numeric::fake_slant;

// The labels of edge points. Those above 10 are smooth.
inline constexpr int kRemovedPoint = -1;
inline constexpr int kRoughPoint = 3;  // The border changes quickly around it.
inline constexpr int kSmoothPoint = 11;

constexpr bool is_smooth(const edge_point& point) { return point.label >= kSmoothPoint; }

struct edges_struct {
  PerSide<std::vector<edge_point>> points;
  std::vector<edge_point> extra_edges;  // Added for sides that were made up.
};

// Where the border lies on each row or column, seen from its near and from its far end; negative
// where there is none.
struct BorderPositions {
  std::span<const int> near;
  std::span<const int> far;

  // Of two positions too close to be opposite sides, the one nearer to its limit is taken.
  int near_limit = 0;
  int far_limit = 0;
};

struct BorderSampling {
  numeric::Interval lines;
  int step = 1;
  int max_edge_step = 0;  // The most that the border may move from one line to the next.
};

// Replace the left and right points by those of the rows, and the top and bottom points by those of
// the columns. A position counts only if it continues those of the sampled lines beside it.
void find_horz_page_edges(const BorderSampling& sampling, const BorderPositions& rows,
                          edges_struct& edges);
void find_vert_page_edges(const BorderSampling& sampling, const BorderPositions& columns,
                          edges_struct& edges);

// The target's left and right x over the source's y, and its top and bottom y over its x.
using rect_param_type = linear_tetragon_sides_type;

// Moves all points from `source` into `target`: first along their rows, then along their columns.
rect_param_type rectangularize_edges(const tetragon_type& source, const tetragon_type& target,
                                     edges_struct& edges);

}  // namespace tavex::vel::machine_vision
