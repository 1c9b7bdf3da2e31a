#include "engine/pagedetect/sides/side_completion.h"

#include <cmath>
#include <optional>

#include "engine/pagedetect/side_frame.h"

namespace eqpx::pagedetect {
namespace {

// The neighbour at which a side of this slope comes closest to its own border.
Side outermost_end(Side side, double slope) {
  return neighbours_of(side)[(slope > 0) == is_near(side) ? 0 : 1];
}

class Completion {
 public:
  Completion(const CompletionRules& rules, SideSets& sides, edges_struct& edges)
      : rules_(rules), border_(rules.border), sides_(sides), edges_(edges) {}

  // The made-up sides go round the page, each starting where the one before meets the border.
  bool from_one(Side known) {
    const Side far = opposite(known);
    for (Side end : neighbours_of(known)) {
      if (!add_bound(known, end, is_near(end) ? 0 : border_[end], 0)) return false;
      add_corner(far, end);
    }
    const double slope = damped_slope(angle_of(known), rules_.lone_damping);
    const Side first = opposite(outermost_end(known, slope));
    const double start = at_border(known, first);
    if (slope != 0 && !spans(known, start)) return false;
    place(first, -slope, start);
    place(far, slope, at_border(first, far));
    place(opposite(first), -slope, at_border(far, opposite(first)));
    return true;
  }

  bool from_adjacent(Side vertical, Side level) {
    if (!add_bound(level, opposite(vertical)) || !add_bound(vertical, opposite(level))) {
      return false;
    }
    add_corner(opposite(vertical), opposite(level));
    const double slope =
        damped_slope((angle_of(vertical) - angle_of(level)) / 2, rules_.adjacent_damping);
    place_beside(level, opposite(vertical), slope);
    place_beside(vertical, opposite(level), -slope);
    return true;
  }

  bool from_opposite(Side missing) {
    const auto [near, far] = neighbours_of(missing);
    for (Side known : {near, far}) {
      const double crossed_at = missing == Side::kTop ? 0 : border_[missing];
      if (!add_bound(known, missing, crossed_at, border_[near])) return false;
    }
    const double slope =
        -damped_slope((angle_of(near) + angle_of(far)) / 2, rules_.opposite_damping);
    const Side end = outermost_end(missing, slope);
    const double meeting = at_border(end, missing);
    if (slope == 0 || spans(end, meeting)) {
      place(missing, slope, meeting);
      return true;
    }
    // The known side leaves the region before it gets there, so the page ends where it leaves.
    const std::optional<double> exit = exit_towards(end, missing);
    if (!is_outside(end, meeting) || !exit) return false;
    place(missing, slope, border_[end], *exit);
    return true;
  }

 private:
  double angle_of(Side side) const { return std::atan(at(sides_.straight, side).b); }

  // The coordinate across `side` where it meets the border of its neighbour `end`.
  double at_border(Side side, Side end) const {
    return side_at(at(sides_.curved, side), border_[end]);
  }

  // These two judge a coordinate across `side`.
  bool is_outside(Side side, double position) const {
    return (position - border_[side]) * inward(side) < 0;
  }
  bool spans(Side side, double position) const {
    const auto [near, far] = sides_ending(axis_across(side));
    return border_[near] <= position && position <= border_[far];
  }

  void add_corner(Side side, Side end) {
    add_extra_edge(point_at(side, border_[end], border_[side]), edges_);
  }

  // Adds the point at which the page ends along a known side: the region's corner if the side
  // passes outside it, else the side's point at `along_side`, which must not lie below `lowest`.
  bool add_bound(Side known, Side end, double along_side, double lowest) {
    if (is_outside(known, at_border(known, end))) {
      add_corner(known, end);
      return true;
    }
    const double position = side_at(at(sides_.curved, known), along_side);
    const bool inside =
        lowest <= position && position <= border_[sides_ending(axis_across(known))[1]];
    if (inside) add_extra_edge(point_at(known, along_side, position), edges_);
    return inside;
  }
  bool add_bound(Side known, Side end) {
    return add_bound(known, end, border_[end], border_[sides_ending(axis_across(known))[0]]);
  }

  // Where a curved side crosses its own border inside the region. A straight one has no such place.
  std::optional<double> exit_towards(Side known, Side end) const {
    const tetragon_side_type& curve = at(sides_.curved, known);
    const double discriminant = square(curve.b) - 4 * curve.a * (curve.c - border_[known]);
    if (curve.a == 0 || discriminant < 0) return {};
    for (int sign : {-inward(end), inward(end)}) {
      const double root = (-curve.b + sign * std::sqrt(discriminant)) / (2 * curve.a);
      if (spans(end, root)) return root;
    }
    return {};
  }

  // At `along_side` the side lies a margin inside `limit`.
  void place(Side side, double slope, double along_side, double limit) {
    const double position = limit + inward(side) * 1.0 * rules_.margin;
    sides_.set(side, {0, slope, position - slope * along_side, at(sides_.straight, side).c_crop});
  }
  void place(Side side, double slope, double along_side) {
    place(side, slope, along_side, border_[side]);
  }

  // For a side with one `known` neighbour, which may end the page before the region does.
  void place_beside(Side known, Side side, double slope) {
    const Side end = outermost_end(side, slope);
    const bool ends_early = end == known && !is_outside(known, at_border(known, side));
    place(side, slope, ends_early ? at_border(known, side) : border_[end]);
  }

  const CompletionRules& rules_;
  const PerSide<double>& border_;
  SideSets& sides_;
  edges_struct& edges_;
};

bool complete(const PerSide<bool>& known, Completion completion) {
  if ((known.left && known.right) || (known.top && known.bottom)) {
    return std::ranges::all_of(
        kAllSides, [&](Side side) { return known[side] || completion.from_opposite(side); });
  }
  const Side vertical = known.left ? Side::kLeft : Side::kRight;
  const Side level = known.top ? Side::kTop : Side::kBottom;
  if (known[vertical] && known[level]) return completion.from_adjacent(vertical, level);
  if (known[vertical]) return completion.from_one(vertical);
  return known[level] && completion.from_one(level);
}

}  // namespace

bool complete_sides(const PerSide<bool>& known, const CompletionRules& rules, SideSets& sides,
                    edges_struct& edges) {
  const size_t extra_count = edges.extra_edges.size();
  if (complete(known, {rules, sides, edges})) return true;
  edges.extra_edges.resize(extra_count);
  return false;
}

}  // namespace eqpx::pagedetect
