// The rectangle that a tetragon should become, and the ways of points between the two.
#pragma once

#include <optional>

#include "vel/machine_vision/geometry/tetragon_geometry.h"

namespace tavex::vel::machine_vision {

using numeric::Get2DCoordinates;
using numeric::PagePosition;
using numeric::point_coord_after_rectangularization;
using numeric::RectangularizationMap;
using numeric::StraightenedTetragon;

struct rect_param_typeB {
  tetragon_type corners{};
  int width = 0;  // Rounded.
  int height = 0;
};

// The rectangle of the tetragon's mean width and height around `target_centre`: upright, or turned
// as the tetragon is. It gets the `aspect` (shorter over longer) if that is within 0.25 of its own.
rect_param_typeB determine_rectangularized_tetragon(bool axis_aligned, double aspect,
                                                    const LinearTetragon& tetragon,
                                                    double_point_type target_centre);

// Turned as the tetragon is, with its own aspect and its top-left corner.
tetragon_type determine_rectangularized_tetragon(const LinearTetragon& tetragon);

// Straightens a tetragon into the middle of a width x height image, unless its corners are right
// angles to within 0.25 degrees. Empty when there is no homography, or no tetragon.
std::optional<StraightenedTetragon> determine_tetragon_sides_and_HT(int width, int height,
                                                                    double aspect,
                                                                    const LinearTetragon& tetragon);
std::optional<StraightenedTetragon> determine_linear_tetragon_and_sides(
    int width, int height, double aspect, const linear_tetragon_sides_type& sides);

struct IntrinsicCoordinates {
  double width_span = 0;   // From the right side to the left, in the point's row.
  double height_span = 0;  // From the bottom to the top, in its column.
  PagePosition position;   // 0 along a span of 0.
};

IntrinsicCoordinates find_intrinsic_tetragon_coordinates(const tetragon_sides_type& sides,
                                                         double_point_type point);

// The point at `position` in the parallelogram that a tetragon's left and top sides span, and in
// the tetragon itself. Empty where the two lines through it are parallel.
std::optional<double_point_type> map_target_rect_coordinates(const tetragon_type& tetragon,
                                                             PagePosition position);
std::optional<double_point_type> map_target_tetragon_coordinates(const tetragon_type& tetragon,
                                                                 PagePosition position);

}  // namespace tavex::vel::machine_vision
