// Coordinates along and across a side of the page, with which one body serves all four sides.
#pragma once

#include <array>

#include "numeric/tetragon.h"

namespace numeric {

template <class AnyPoint>
constexpr auto& along(Side side, AnyPoint& point) {
  return is_vertical(side) ? point.y : point.x;
}

template <class AnyPoint>
constexpr auto& across(Side side, AnyPoint& point) {
  return is_vertical(side) ? point.x : point.y;
}

template <class AnyPoint = double_point_type, class Number>
constexpr AnyPoint point_at(Side side, Number along_side, Number across_side) {
  return is_vertical(side) ? AnyPoint{across_side, along_side} : AnyPoint{along_side, across_side};
}

// The axis of the coordinate across a side.
constexpr Axis axis_across(Side side) { return other(axis_of(side)); }

// The two sides at which a line along `axis` ends, the near one first.
constexpr std::array<Side, 2> sides_ending(Axis axis) {
  return axis == Axis::kHorizontal ? std::array{Side::kLeft, Side::kRight}
                                   : std::array{Side::kTop, Side::kBottom};
}

constexpr std::array<Side, 2> neighbours_of(Side side) { return sides_ending(axis_of(side)); }

// The corner at which `side` meets its neighbour `end`.
constexpr double_point_type corner_between(const tetragon_type& t, Side side, Side end) {
  return side_ends(t, side)[is_near(end) ? 0 : 1];
}

// Where a line that runs as `side` does meets one that runs across it. Not finite if parallel.
constexpr double_point_type crossing(Side side, linear_side_type line, linear_side_type neighbour) {
  return is_vertical(side) ? intersect_lines(line, neighbour) : intersect_lines(neighbour, line);
}

// The line through two points, in the form that `side` takes.
inline linear_side_type line_through(Side side, double_point_type from, double_point_type to) {
  return is_vertical(side) ? line_of_side({from, from, to, to}, side)
                           : line_of_side({from, to, from, to}, side);
}

// The coordinate across a straight side at a position along it.
constexpr double line_at(linear_side_type line, double position) {
  return line.slope * position + line.offset;
}

}  // namespace numeric
