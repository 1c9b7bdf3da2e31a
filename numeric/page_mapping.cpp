#include "numeric/page_mapping.h"

#include <cmath>

namespace numeric {
namespace {

using Point = double_point_type;

// One coordinate of the corners, walked as a polygon.
std::array<double, 4> polygon(const tetragon_type& t, double Point::*coordinate) {
  return {t.top_left.*coordinate, t.top_right.*coordinate, t.bottom_right.*coordinate,
          t.bottom_left.*coordinate};
}

}  // namespace

tetragon_sides_type parallel_sides(const tetragon_type& t) {
  tetragon_sides_type sides = set_linear_boundary_sides(t);
  sides.right = {0, sides.left.b, t.top_right.x - sides.left.b * t.top_right.y};
  sides.bottom = {0, sides.top.b, t.bottom_left.y - sides.top.b * t.bottom_left.x};
  return sides;
}

std::optional<Point> point_between_lines(const tetragon_sides_type& lines, PagePosition place) {
  constexpr double kParallel = 1e-6;
  const tetragon_side_type column = blend_sides(lines.left, lines.right, place.u);
  const tetragon_side_type row = blend_sides(lines.top, lines.bottom, place.v);
  if (!(std::abs(1 - column.b * row.b) >= kParallel)) return std::nullopt;
  return intersect_lines({column.b, column.c}, {row.b, row.c});
}

std::optional<Homography> determine_HT_transform(const tetragon_type& onto,
                                                 const tetragon_type& from) {
  auto onto_x = polygon(onto, &Point::x);
  auto onto_y = polygon(onto, &Point::y);
  auto from_x = polygon(from, &Point::x);
  auto from_y = polygon(from, &Point::y);
  return HTransform(onto_x, onto_y, from_x, from_y);
}

tetragon_sides_type set_linear_boundary_sides(const tetragon_type& t) {
  tetragon_sides_type sides;
  for (Side side : kAllSides) {
    const linear_side_type line = line_of_side(t, side);
    at(sides, side) = {0, line.slope, line.offset, line.offset};
  }
  return sides;
}

std::optional<PagePosition> side_position(const tetragon_sides_type& sides, Point p) {
  const double right = side_at(sides.right, p.y);
  const double bottom = side_at(sides.bottom, p.x);
  const double across = side_at(sides.left, p.y) - right;
  const double down = side_at(sides.top, p.x) - bottom;
  if (across == 0 || down == 0) return std::nullopt;
  return PagePosition{(p.x - right) / across, (p.y - bottom) / down};
}

std::optional<PagePosition> map_target_rect_coordinates(const tetragon_type& t, Point p) {
  return side_position(set_linear_boundary_sides(t), p);
}

std::optional<Point> point_coord_after_rectangularization(const RectangularizationMap& map,
                                                          Point p) {
  const std::optional<PagePosition> place = side_position(map.sides, p);
  if (!place) return std::nullopt;
  std::optional<Point> straight = p;
  if (map.curved) {
    straight = point_between_lines(
        map.projective ? set_linear_boundary_sides(map.page) : parallel_sides(map.target), *place);
  }
  if (!straight || !map.projective) return straight;
  return Get2DCoordinates(map.homography, straight->x, straight->y);
}

}  // namespace numeric
