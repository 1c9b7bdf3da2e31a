/*
 * Finds a tetragon's corners from its sides, which may be curved, and measures its shape. Left and
 * right sides give x for a row, top and bottom sides give y for a column. find_intersection picks
 * its method by which of the two sides has a nonzero `a`, and find_tetragon_corners_from_sides
 * calls it once per corner. determine_linear_tetragon_notop works with straight sides alone and
 * builds the top from the other three.
 */
#include "vel/machine_vision/geometry/tetragon_geometry.h"

#include <cmath>

#include "numeric/curve_crossing.h"

namespace tavex::vel::machine_vision {
namespace {

using numeric::side_at;
using numeric::transposed;
using Point = double_point_type;

// Tries every row, for the one to which a hop to the other curve and back returns most nearly.
std::optional<Point> cross_curves(const tetragon_side_type& vertical,
                                  const tetragon_side_type& horizontal, int height) {
  constexpr int kRowsBeyondImage = 100;
  std::optional<Point> crossing;
  double least_miss = 999999.9;
  // Runs from row -100 to height + 99, so the curves may also meet a little outside the image. Of
  // equal misses the topmost row wins. A NaN miss fails the comparison, so the result stays empty
  // if no row gives a usable one.
  for (int row = -kRowsBeyondImage; row - kRowsBeyondImage < height; ++row) {
    const double returned = side_at(horizontal, side_at(vertical, row));
    if (const double miss = std::abs(returned - row); miss < least_miss) {
      least_miss = miss;
      const double y = (returned + row) / 2;
      crossing = Point{side_at(vertical, y), y};
    }
  }
  return crossing;
}

Point middle_of(const tetragon_type& tetragon, Side side) {
  const auto [from, to] = side_ends(tetragon, side);
  return {(from.x + to.x) / 2, (from.y + to.y) / 2};
}

}  // namespace

std::optional<Point> find_intersection(const tetragon_side_type& vertical,
                                       const tetragon_side_type& horizontal, int width, int height,
                                       Point reference) {
  std::optional<Point> point;
  if (vertical.a != 0 && horizontal.a != 0) {
    point = cross_curves(vertical, horizontal, height);
  } else if (horizontal.a != 0) {
    point = numeric::cross_line_and_curve(width, height, vertical, horizontal, reference);
  } else if (vertical.a != 0) {
    // cross_line_and_curve takes the straight side first, so the axes swap on the way in, sizes
    // and reference included, and the result is swapped back.
    point =
        numeric::cross_line_and_curve(height, width, horizontal, vertical, transposed(reference));
    if (point) point = transposed(*point);
  } else {
    point = numeric::intersect_lines({vertical.b, vertical.c}, {horizontal.b, horizontal.c});
  }
  // The sum is infinite or NaN as soon as either coordinate is, so one test covers both.
  return point && std::isfinite(point->x + point->y) ? point : std::nullopt;
}

tetragon_type find_tetragon_corners_from_sides(int width, int height, bool use_crop,
                                               const tetragon_sides_type& sides) {
  const auto corner = [&](Side flank, Side level) {
    const auto curve = [&](Side side) {
      return use_crop ? numeric::crop_curve(at(sides, side)) : at(sides, side);
    };
    // Serves both as the reference and as the fallback. In a 640 x 480 image the far corner is
    // (639, 479), the last pixel.
    const Point of_image = {is_near(flank) ? 0 : width - 1.0, is_near(level) ? 0 : height - 1.0};
    return find_intersection(curve(flank), curve(level), width, height, of_image)
        .value_or(of_image);
  };
  return {corner(Side::kLeft, Side::kTop), corner(Side::kRight, Side::kTop),
          corner(Side::kLeft, Side::kBottom), corner(Side::kRight, Side::kBottom)};
}

std::optional<LinearTetragon> determine_linear_tetragon_notop(
    const linear_tetragon_sides_type& sides, double height_ratio) {
  const Point left = numeric::intersect_lines(sides.left, sides.bottom);
  const Point right = numeric::intersect_lines(sides.right, sides.bottom);
  const double height = length_of(left, right) * height_ratio;
  const auto above = [&](Point corner, double slope) {
    // Moves `height` along the side itself, not straight up. With a slope of 0.75 and a height of
    // 100, the rise is 100 / 1.25 = 80 and the shift in x 60, a distance of 100.
    const double rise = height / std::sqrt(slope * slope + 1);
    return Point{corner.x - rise * slope, corner.y - rise};
  };
  const tetragon_type corners = {above(left, sides.left.slope), above(right, sides.right.slope),
                                 left, right};
  const std::optional<Point> centre = intersection(corners);
  return centre ? std::optional(LinearTetragon{corners, *centre}) : std::nullopt;
}

TetragonAspect determine_aspect_tetragon(const tetragon_type& tetragon) {
  const double width =
      length_of(middle_of(tetragon, Side::kLeft), middle_of(tetragon, Side::kRight));
  const double height =
      length_of(middle_of(tetragon, Side::kTop), middle_of(tetragon, Side::kBottom));
  const double longer = std::max(width, height);
  return {width, height, longer > 0 ? std::min(width, height) / longer : 0};
}

}  // namespace tavex::vel::machine_vision
