/*
 * Removes points that come from a small piece sticking out of the page, by peeling thin layers off
 * two opposite sides of the straightened page. TabPeeler first sets aside those points of the
 * neighbouring sides that lie too far in, then peels both sides no deeper than the remaining
 * neighbours reach, and finally restores the neighbours' points that still lie within the peeled
 * sides. Setting aside only changes a label to a negative one, from which the old label can be
 * worked out again.
 */
#include "engine/pagedetect/edges/small_tabs.h"

#include <limits>

#include "engine/pagedetect/page_outline.h"
#include "engine/pagedetect/side_frame.h"
#include "numeric/robust_fit.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kMaxTabPercent = 2;  // Of a side's points.

class TabPeeler {
 public:
  TabPeeler(const TabSearch& search, Axis axis, edges_struct& edges)
      : search_(search),
        axis_(axis),
        edges_(edges),
        straighten_(RigidMotion::from_degrees(search.angle)),
        label_offset_(axis == Axis::kHorizontal ? 100 : 200) {}

  void run() {
    const std::array<Side, 2> peeled = sides_ending(axis_);
    const std::array<Side, 2> neighbours = sides_ending(other(axis_));
    for (Side side : neighbours) set_aside_inner_points(side);
    for (Side side : peeled) {
      // The depth of the nearer neighbour end limits the peeling. A neighbour without points in
      // use gives infinity and so sets no limit.
      peel(side, std::min(outermost(side, neighbours[0]), outermost(side, neighbours[1])));
    }

    const double near = outermost(peeled[0], peeled[0]);
    const double far = outermost(peeled[1], peeled[1]);
    for (Side side : neighbours) {
      for (edge_point& point : edges_.points[side]) {
        // A point beyond either peeled side stays out of use, as it belongs to what was taken off.
        if (depth(peeled[0], point) >= near && depth(peeled[1], point) >= far) restore(point);
      }
    }
  }

 private:
  // Grows from `side` towards the middle of the straightened page.
  double depth(Side side, const edge_point& point) const {
    const double_point_type straightened = transform_point(straighten_, {point.x, point.y});
    return inward(side) * across(side, straightened);
  }

  // The least depth behind `side` of the points of `list` that are in use.
  double outermost(Side side, Side list) const {
    double least = std::numeric_limits<double>::infinity();
    for (const edge_point& point : edges_.points[list]) {
      if (point.label >= 0) least = std::min(least, depth(side, point));
    }
    return least;
  }

  // For labels in use only. In the horizontal pass 1 becomes -101, which restore turns back into
  // 1; in the vertical pass it becomes -201.
  void set_aside(edge_point& point) const { point.label = -(point.label + label_offset_); }

  void restore(edge_point& point) const {
    // Leaves the horizontal pass's -101 alone in the vertical pass, whose offset is 200. The
    // reverse would not hold: with an offset of 100, -201 would come back as 101, so the
    // horizontal pass has to run first.
    if (point.label < -label_offset_) point.label = -point.label - label_offset_;
  }

  // Points well inside a neighbouring side belong to a tab; the rest show how far the page reaches.
  void set_aside_inner_points(Side side) {
    // Taken before the loop, so that setting points aside does not move the reference for those
    // after them.
    const double outer = outermost(side, side);
    for (edge_point& point : edges_.points[side]) {
      const double inside = inward(side) * (search_.sides.position_through(side, point) -
                                            search_.sides.position[side]);
      const bool behind_tab = is_vertical(side) && depth(side, point) - outer >= search_.margin;
      if (point.label >= 0 && (inside >= search_.margin || behind_tab)) set_aside(point);
    }
  }

  int expected_points(Side side) const {
    // The first peeled side stands for both, as opposite sides of the box are equally long.
    const auto [from, to] = side_ends(search_.crop, sides_ending(axis_)[0]);
    const int length =
        length_within(along(side, from), along(side, to), search_.area.along(axis_of(side)));
    return length / std::max(is_vertical(side) ? edges_.row_step : edges_.column_step, 1) - 1;
  }

  // Takes off thin outer layers beyond `page_depth`, and keeps them off if a fuller one follows.
  void peel(Side side, double page_depth) {
    Vector<edge_point>& points = edges_.points[side];
    std::optional<int> first_percent;
    int percent = 0;
    for (;;) {
      const double outer = outermost(side, side);
      const auto in_layer = [&](const edge_point& point) {
        return point.label >= 0 && depth(side, point) - outer < search_.margin;
      };
      const int64_t layer = std::ranges::count_if(points, in_layer);
      const int64_t expected =
          expected_points(side) - std::ranges::count_if(points, [&](const edge_point& point) {
            // Where the page leaves the image no point of this layer can be expected.
            return point.label == kAddedPointLabel && !in_layer(point);
          });
      percent = expected > 2 ? percent_of(layer, expected) : 100;
      if (!first_percent) first_percent = percent;
      // With 99 points expected, a layer of 2 is thin enough to take off and one of 3 ends the
      // search. Each further round has set aside at least one point, so the loop ends.
      if (layer == 0 || outer >= page_depth || percent > kMaxTabPercent) break;
      for (edge_point& point : points) {
        if (in_layer(point)) set_aside(point);
      }
    }
    // A first layer of 2 percent followed by one of 60 is a tab, and stays off. If the last layer
    // is no fuller than the first, no real side was found behind it and the side's points are put
    // back.
    if (percent > *first_percent) return;
    for (edge_point& point : points) restore(point);
  }

  const TabSearch& search_;
  Axis axis_;
  edges_struct& edges_;
  RigidMotion straighten_;
  int label_offset_;  // Keeps the points that the two passes set aside apart.
};

}  // namespace

void remove_small_tabs(const TabSearch& search, Axis axis, edges_struct& edges) {
  TabPeeler(search, axis, edges).run();
}

}  // namespace eqpx::pagedetect
