// Arithmetic on points, lines and tetragons: spans, membership, turns and corners from sides.
#pragma once

#include <array>
#include <span>

#include "numeric/scalar.h"
#include "numeric/sides.h"
#include "numeric/tetragon_types.h"

namespace numeric {

// A point on a page's edge. The robust fits use the label as the point's class.
struct edge_point {
  double x = 0;
  double y = 0;
  int label = 0;
};

// The positions from `first` to `last`, both included.
struct Interval {
  int first = 0;
  int last = -1;

  constexpr int length() const { return last - first + 1; }
  constexpr bool empty() const { return last < first; }
  constexpr bool contains(int position) const { return first <= position && position <= last; }
  bool operator==(const Interval&) const = default;
};

// The ends of a span whose row or column misses the tetragon.
inline constexpr int kNoFirst = 9999;
inline constexpr int kNoLast = -9999;

// The corners in stored order: `for (auto corner : kCorners) use(tetragon.*corner)`.
inline constexpr std::array kCorners = {&tetragon_type::top_left, &tetragon_type::top_right,
                                        &tetragon_type::bottom_left, &tetragon_type::bottom_right};

// The two corners of a side: top before bottom, left before right.
constexpr std::array<double_point_type, 2> side_ends(const tetragon_type& t, Side side) {
  if (side == Side::kLeft) return {t.top_left, t.bottom_left};
  if (side == Side::kRight) return {t.top_right, t.bottom_right};
  if (side == Side::kTop) return {t.top_left, t.top_right};
  return {t.bottom_left, t.bottom_right};
}

constexpr tetragon_type upright_tetragon(double left, double top, double right, double bottom) {
  return {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
}

// The mean of the four corners.
constexpr double_point_type centre_of(const tetragon_type& t) {
  return {(t.top_left.x + t.top_right.x + t.bottom_left.x + t.bottom_right.x) / 4,
          (t.top_left.y + t.top_right.y + t.bottom_left.y + t.bottom_right.y) / 4};
}

// Applies `map` to each corner; the corners keep their names.
template <class Map>
constexpr tetragon_type map_corners(const tetragon_type& t, Map map) {
  return {map(t.top_left), map(t.top_right), map(t.bottom_left), map(t.bottom_right)};
}

// Exchanges x and y; a tetragon's left side becomes its top side.
constexpr double_point_type transposed(double_point_type p) { return {p.y, p.x}; }
constexpr tetragon_type transposed(const tetragon_type& t) {
  return {transposed(t.top_left), transposed(t.bottom_left), transposed(t.top_right),
          transposed(t.bottom_right)};
}

// Positive to the right of a line that runs downward; the plain distance if `from` equals `to`.
double signed_distance_to_line(double_point_type from, double_point_type to, double_point_type p);

// The x at height `y` of the line through two points; `from.x` if the line is level.
constexpr double point_on_line(double_point_type from, double_point_type to, double y) {
  return from.y == to.y ? from.x : from.x + (to.x - from.x) * (y - from.y) / (to.y - from.y);
}
constexpr int interpolate_rounded(int row, double_point_type from, double_point_type to) {
  return true_int(point_on_line(from, to, row));
}

// A turn about the origin, anticlockwise on screen for a positive sine, followed by a shift.
struct RigidMotion {
  double cosine = 1;
  double sine = 0;
  double dx = 0;
  double dy = 0;

  static RigidMotion from_degrees(double angle, double dx = 0, double dy = 0);
};

constexpr double_point_type transform_point(const RigidMotion& m, double_point_type p) {
  return {m.cosine * p.x + m.sine * p.y + m.dx, m.cosine * p.y - m.sine * p.x + m.dy};
}
constexpr double_point_type inverse_transform_point(const RigidMotion& m, double_point_type p) {
  return {m.cosine * (p.x - m.dx) - m.sine * (p.y - m.dy),
          m.cosine * (p.y - m.dy) + m.sine * (p.x - m.dx)};
}
constexpr void transform_point_rounded(const RigidMotion& motion, int& x, int& y) {
  const double_point_type moved = transform_point(motion, {1.0 * x, 1.0 * y});
  x = true_int(moved.x);
  y = true_int(moved.y);
}

// Where a point of a width x height image lies once the image is turned anticlockwise by 90, 180 or
// 270 degrees. Any other angle leaves it alone. Serves any record with an x and a y.
template <class Point>
constexpr Point rotate_point(int width, int height, int angle, Point p) {
  const Point was = p;
  if (angle == 90) p.x = was.y, p.y = width - 1 - was.x;
  if (angle == 180) p.x = width - 1 - was.x, p.y = height - 1 - was.y;
  if (angle == 270) p.x = height - 1 - was.y, p.y = was.x;
  return p;
}

// The same turn, with the corners renamed so that their names are true in the turned image.
tetragon_type tetragon_rotate(int width, int height, int angle, const tetragon_type& t);

// Renames the corners of a tetragon turned by any angle so that it stands most nearly upright.
tetragon_type relabel_upright(const tetragon_type& t);

void scale_tetragon(tetragon_type& t, double x_factor, double y_factor);
void tetragon_translate(tetragon_type& t, double dx, double dy);

// The columns that a tetragon covers on a row, and the rows that it covers in a column.
Interval tetragon_span_at_row(int row, const tetragon_type& t);
Interval tetragon_row_extent(int column, const tetragon_type& t);

// Membership by rounded spans.
bool tetragon_contains_point(int x, int y, const tetragon_type& t);
bool point_between_tetragons(int x, int y, const tetragon_type& outer, const tetragon_type& inner);

// Exact membership; a point on a side is inside.
bool point_inside_tetragon_sides(double_point_type p, const tetragon_type& t);

bool tetragons_intersect(const tetragon_type& a, const tetragon_type& b);

// Where a left or right side meets a top or bottom side. Not finite for parallel lines.
constexpr double_point_type intersect_lines(linear_side_type vertical, linear_side_type level) {
  const double divisor = 1 - vertical.slope * level.slope;
  return {(vertical.offset + vertical.slope * level.offset) / divisor,
          (level.offset + level.slope * vertical.offset) / divisor};
}
tetragon_type corners_from_side_lines(const linear_tetragon_sides_type& sides);

// The line through the two corners of one side.
linear_side_type line_of_side(const tetragon_type& t, Side side);

// The coordinate across a curved side at position `along` it, and the same for its crop curve.
constexpr double side_at(const tetragon_side_type& side, double along) {
  return side.a * along * along + side.b * along + side.c;
}
constexpr tetragon_side_type crop_curve(const tetragon_side_type& side) {
  return {side.a, side.b, side.c_crop, side.c_crop};
}

// One cell of a grid laid over `t`; the whole of `t` if there is no such cell.
tetragon_type tetragon_grid_cell(int columns, int rows, int column, int row,
                                 const tetragon_type& t);

// For each row of `starts` and `stops`, the columns [start, stop) that hold the tetragon with a
// pixel to spare on the left. A null tetragon stands for the whole width.
void compute_starts_stops_for_tetragon(const tetragon_type* t, int width, std::span<int> starts,
                                       std::span<int> stops);

// The same for the tetragon that `sides` enclose, in an image scaled by `scale`.
void determine_starts_stops_for_corridor(int width, int height, double scale,
                                         const linear_tetragon_sides_type& sides,
                                         std::span<int> starts, std::span<int> stops);

}  // namespace numeric
