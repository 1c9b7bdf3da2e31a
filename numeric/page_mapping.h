// Carries points from a photographed page, whose sides may be curved, into its target rectangle.
#pragma once

#include <optional>

#include "numeric/homography.h"
#include "numeric/tetragon.h"

namespace numeric {

// The homography that maps the corners of `from` onto those of `onto`; empty as HTransform's is.
std::optional<Homography> determine_HT_transform(const tetragon_type& onto,
                                                 const tetragon_type& from);

// The straight sides through the corners.
tetragon_sides_type set_linear_boundary_sides(const tetragon_type& t);

// The sides of the parallelogram that the left and top sides span.
tetragon_sides_type parallel_sides(const tetragon_type& t);

// A place on a page, as the weights of its left and top sides: (1, 1) is the top-left corner and
// (0, 0) the bottom-right.
struct PagePosition {
  double u = 0;
  double v = 0;
};

// Empty where two opposite sides meet.
std::optional<PagePosition> side_position(const tetragon_sides_type& sides, double_point_type p);

// The same between the straight sides of a tetragon.
std::optional<PagePosition> map_target_rect_coordinates(const tetragon_type& t,
                                                        double_point_type p);

// The point at `place` between straight sides; empty where its two lines are parallel.
std::optional<double_point_type> point_between_lines(const tetragon_sides_type& lines,
                                                     PagePosition place);

// The curve that lies between two opposite sides, `weight` of the way towards the first.
constexpr tetragon_side_type blend_sides(const tetragon_side_type& first,
                                         const tetragon_side_type& second, double weight) {
  const double rest = 1 - weight;
  return {weight * first.a + rest * second.a, weight * first.b + rest * second.b,
          weight * first.c + rest * second.c, 0};
}

// With `curved` a point keeps its place between the curved sides: within the straight `page` if
// `projective`, else directly within `target`. With `projective` it then follows the homography.
struct RectangularizationMap {
  bool curved = false;
  bool projective = true;
  tetragon_sides_type sides{};
  tetragon_type page{};
  tetragon_type target{};
  Homography homography{};  // From the page to the target.
};

// Empty where opposite sides meet, whatever the mode, or where the point has no finite image.
std::optional<double_point_type> point_coord_after_rectangularization(
    const RectangularizationMap& map, double_point_type p);

}  // namespace numeric
