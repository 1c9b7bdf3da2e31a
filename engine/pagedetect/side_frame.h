// Coordinates along and across a side of the page, with which one body serves all four sides.
#pragma once

#include <array>

#include "engine/core/image.h"

namespace eqpx::pagedetect {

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

// What a tetragon covers of the row (kHorizontal) or the column (kVertical) `line`.
inline Interval span_on_line(Axis axis, int line, const tetragon_type& t) {
  return axis == Axis::kHorizontal ? tetragon_span_at_row(line, t) : tetragon_row_extent(line, t);
}

// The whole pixels from `from` to `to` that lie within `limits`.
constexpr int length_within(double from, double to, Interval limits) {
  const auto clip = [&](double position) {
    return std::min<double>(std::max<double>(position, limits.first), limits.last);
  };
  return truncate(clip(to) - clip(from));
}

// Settings give distances in 200ths of an inch.
constexpr int pixels_from_200ths(int distance, int dpi) {
  constexpr int64_t kFarBeyondAnyImage = 1 << 24;
  return static_cast<int>(
      std::clamp(int64_t{distance} * dpi / 200, -kFarBeyondAnyImage, kFarBeyondAnyImage));
}

}  // namespace eqpx::pagedetect
