/*
 * Works out the rectangle that a tetragon should become, and relates points to their position
 * between a tetragon's sides. The functions hold no state and leave the geometry to numeric/;
 * their own part is to normalise the aspect, pack the results and choose how the sides are
 * modelled. The route that starts from four sides first makes a tetragon, then joins the route
 * that starts from one.
 */
#include "vel/machine_vision/geometry/rectangularization.h"

namespace tavex::vel::machine_vision {
namespace {

// Below zero, so requested() hands it through unchanged when it is itself passed as an aspect.
constexpr double kNoAspect = -1;

// No rectangle has an aspect of 0, which configurations give for none.
double requested(double aspect) { return aspect > 0 ? aspect : kNoAspect; }

}  // namespace

rect_param_typeB determine_rectangularized_tetragon(bool axis_aligned, double aspect,
                                                    const LinearTetragon& tetragon,
                                                    double_point_type target_centre) {
  numeric::TargetRectangle target;
  numeric::determine_rectangularized_tetragon({.deskew = axis_aligned, .aspect = requested(aspect)},
                                              tetragon.corners, target_centre, tetragon.centre,
                                              target);
  return {target.target_tetragon, target.target_width, target.target_height};
}

tetragon_type determine_rectangularized_tetragon(const LinearTetragon& tetragon) {
  tetragon_type rectangle =
      determine_rectangularized_tetragon(false, kNoAspect, tetragon, tetragon.centre).corners;
  // The centre passed above does not matter: this shift cancels it by laying the top-left corner
  // back on the tetragon's own.
  const double_point_type anchor = tetragon.corners.top_left;
  numeric::tetragon_translate(rectangle, anchor.x - rectangle.top_left.x,
                              anchor.y - rectangle.top_left.y);
  return rectangle;
}

std::optional<StraightenedTetragon> determine_tetragon_sides_and_HT(
    int width, int height, double aspect, const LinearTetragon& tetragon) {
  return numeric::determine_tetragon_sides_and_HT({width, height, requested(aspect)}, tetragon);
}

std::optional<StraightenedTetragon> determine_linear_tetragon_and_sides(
    int width, int height, double aspect, const linear_tetragon_sides_type& sides) {
  const std::optional<LinearTetragon> tetragon = determine_linear_tetragon(sides);
  if (!tetragon) return std::nullopt;
  return determine_tetragon_sides_and_HT(width, height, aspect, *tetragon);
}

IntrinsicCoordinates find_intrinsic_tetragon_coordinates(const tetragon_sides_type& sides,
                                                         double_point_type point) {
  // Offsets count from the right and bottom, so a position runs from 1 at the left or top to 0 at
  // the right or bottom. With the left side at x = 10, the right at 110 and the point at 35, the
  // span is -100 and the position -75 / -100 = 0.75.
  const double right = numeric::side_at(sides.right, point.y);
  const double bottom = numeric::side_at(sides.bottom, point.x);
  const double width_span = numeric::side_at(sides.left, point.y) - right;
  const double height_span = numeric::side_at(sides.top, point.x) - bottom;
  return {width_span,
          height_span,
          {width_span == 0 ? 0 : (point.x - right) / width_span,
           height_span == 0 ? 0 : (point.y - bottom) / height_span}};
}

std::optional<double_point_type> map_target_rect_coordinates(const tetragon_type& tetragon,
                                                             PagePosition position) {
  return numeric::point_between_lines(numeric::parallel_sides(tetragon), position);
}

std::optional<double_point_type> map_target_tetragon_coordinates(const tetragon_type& tetragon,
                                                                 PagePosition position) {
  return numeric::point_between_lines(numeric::set_linear_boundary_sides(tetragon), position);
}

}  // namespace tavex::vel::machine_vision
