// Corners and measures of a document's tetragon, in pixels and degrees. Whatever this library has
// in common with the image engine is taken over from numeric/ under its own name.
#pragma once

#include <optional>

#include "numeric/distance.h"
#include "numeric/linear_tetragon.h"
#include "numeric/side_frame.h"

namespace tavex::vel::machine_vision {

using numeric::at;
using numeric::Axis;
using numeric::kAllSides;
using numeric::PerSide;
using numeric::Side;

using numeric::angle_bac;
using numeric::determine_linear_tetragon;
using numeric::determine_rect_90_error;
using numeric::intersection;
using numeric::length_of;
using numeric::LinearTetragon;
using numeric::solve2equations;

// Where a left or right side meets a top or bottom side (their `c`) in a width x height image.
// `reference` chooses between two crossings that both lie outside it. Empty if they do not meet.
std::optional<double_point_type> find_intersection(const tetragon_side_type& vertical,
                                                   const tetragon_side_type& horizontal, int width,
                                                   int height, double_point_type reference);

// Two sides that do not meet leave their corner at the image's.
tetragon_type find_tetragon_corners_from_sides(int width, int height, bool use_crop,
                                               const tetragon_sides_type& sides);

// The top of `sides` is ignored: the top corners lie on the left and right sides, `height_ratio`
// times the bottom's length above it. Empty when the diagonals do not cross.
std::optional<LinearTetragon> determine_linear_tetragon_notop(
    const linear_tetragon_sides_type& sides, double height_ratio);

// Between the middles of opposite sides.
struct TetragonAspect {
  double width = 0;
  double height = 0;
  double ratio = 0;  // The shorter over the longer; 0 for a point.
};

TetragonAspect determine_aspect_tetragon(const tetragon_type& tetragon);

// The rounded x at row `y` of the line through two points.
constexpr int point_on_line(double_point_type from, double_point_type to, int y) {
  return numeric::interpolate_rounded(y, from, to);
}

inline void scale_tetragon(double factor, tetragon_type& tetragon) {
  numeric::scale_tetragon(tetragon, factor, factor);
}

constexpr double determinant2(double a, double b, double c, double d) { return a * d - b * c; }

}  // namespace tavex::vel::machine_vision
