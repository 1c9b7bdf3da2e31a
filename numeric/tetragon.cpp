/*
 * Works out where four-cornered outlines lie on the pixel grid, how they are turned and where they
 * meet. The row span is the base: boundary_at_row traces each flank, a column is handled by
 * transposing the tetragon and asking for a row, and membership, per-row limits and the last stage
 * of the overlap test read such spans. Nothing is kept between calls.
 */
#include "numeric/tetragon.h"

#include <cmath>

namespace numeric {
namespace {

using Point = double_point_type;

// Where a row enters the outline from one flank: along the flank itself, else along the part of the
// top or bottom side that rises above or hangs below it.
int boundary_at_row(double y, Point top, Point bottom, Point far_top, Point far_bottom, int miss) {
  if (top.y <= y && y <= bottom.y) return true_int(point_on_line(top, bottom, y));
  if (top.y == y && y == far_top.y) return round_half_up(top.x);
  // The row lies above this flank but not above the far corner, so it enters through the top side:
  // with `top` (0, 10), `far_top` (100, 0) and y = 5, x is 50.
  if (far_top.y <= y && y <= top.y) return true_int(point_on_line(top, far_top, y));
  if (bottom.y == y && y == far_bottom.y) return round_half_up(bottom.x);
  if (bottom.y <= y && y <= far_bottom.y) return true_int(point_on_line(bottom, far_bottom, y));
  return miss;
}

bool lies_below(const tetragon_type& a, const tetragon_type& b) {
  // Strict, so outlines that meet on a row are not apart. On transposed arguments it tells whether
  // `a` lies to the right of `b`.
  return std::min(a.top_left.y, a.top_right.y) > std::max(b.bottom_left.y, b.bottom_right.y);
}

bool holds_a_corner_of(const tetragon_type& outline, const tetragon_type& t) {
  return std::ranges::any_of(
      kCorners, [&](auto corner) { return point_inside_tetragon_sides(t.*corner, outline); });
}

Point between(Point from, Point to, int step, int steps) {
  return {from.x + step * (to.x - from.x) / steps, from.y + step * (to.y - from.y) / steps};
}

// Renames the corners after `quarters` anticlockwise quarter turns.
tetragon_type renamed(tetragon_type t, int quarters) {
  // One anticlockwise turn brings the old top-right corner to the top left, so it takes that name.
  for (; quarters > 0; --quarters) t = {t.top_right, t.bottom_right, t.top_left, t.bottom_left};
  return t;
}

// How many anticlockwise quarter turns the tetragon is away from upright, judged at its topmost
// corner: of the two sides that meet there, the flatter one is the top.
int quarters_from_upright(const tetragon_type& t) {
  const auto& [tl, tr, bl, br] = t;
  const double top = std::min({tl.y, tr.y, bl.y, br.y});
  // Exact comparison works because `top` is a copy of one of these values; on a tie the earlier
  // corner decides. With tl (50, 0) and tr (60, 100) the top side falls 100 over 10 across, so it
  // is too steep and three turns are due.
  if (tl.y == top) return tl.y == tr.y || (tl.y != bl.y && tr.x - tl.x >= tr.y - tl.y) ? 0 : 3;
  if (tr.y == top) return tr.y != br.y && br.x - tr.x < br.y - tr.y ? 0 : 1;
  if (bl.y == top) return bl.y != br.y && tl.x - bl.x >= tl.y - bl.y ? 3 : 2;
  return bl.x - br.x < bl.y - br.y ? 1 : 2;
}

}  // namespace

double signed_distance_to_line(Point from, Point to, Point p) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  // Equal ends give no direction and would divide by zero below.
  if (dx == 0 && dy == 0) return std::sqrt(square(p.x - from.x) + square(p.y - from.y));
  // From (0, 0) to (0, 10), the point (3, 5) gives 30 / 10 = 3.
  return (p.x * dy - p.y * dx + from.y * to.x - from.x * to.y) / std::sqrt(dx * dx + dy * dy);
}

RigidMotion RigidMotion::from_degrees(double angle, double dx, double dy) {
  return {std::cos(radians(angle)), std::sin(radians(angle)), dx, dy};
}

tetragon_type tetragon_rotate(int width, int height, int angle, const tetragon_type& t) {
  // Without this, an angle such as 100 would move no point yet rename the corners once, as 100 /
  // 90 is 1.
  if (angle != 90 && angle != 180 && angle != 270) return t;
  return renamed(map_corners(t, [=](Point p) { return rotate_point(width, height, angle, p); }),
                 angle / 90);
}

tetragon_type relabel_upright(const tetragon_type& t) {
  return renamed(t, quarters_from_upright(t));
}

void scale_tetragon(tetragon_type& t, double x_factor, double y_factor) {
  t = map_corners(t, [=](Point p) { return Point{p.x * x_factor, p.y * y_factor}; });
}

void tetragon_translate(tetragon_type& t, double dx, double dy) {
  t = map_corners(t, [=](Point p) { return Point{p.x + dx, p.y + dy}; });
}

Interval tetragon_span_at_row(int row, const tetragon_type& t) {
  return {boundary_at_row(row, t.top_left, t.bottom_left, t.top_right, t.bottom_right, kNoFirst),
          boundary_at_row(row, t.top_right, t.bottom_right, t.top_left, t.bottom_left, kNoLast)};
}

Interval tetragon_row_extent(int column, const tetragon_type& t) {
  return tetragon_span_at_row(column, transposed(t));
}

bool tetragon_contains_point(int x, int y, const tetragon_type& t) {
  return tetragon_span_at_row(y, t).contains(x) && tetragon_row_extent(x, t).contains(y);
}

bool point_between_tetragons(int x, int y, const tetragon_type& outer, const tetragon_type& inner) {
  return tetragon_contains_point(x, y, outer) && !tetragon_contains_point(x, y, inner);
}

bool point_inside_tetragon_sides(Point p, const tetragon_type& t) {
  const Point centre = centre_of(t);
  // The centre shows which sign means inside for each side, so the direction of its ends does not
  // matter. A product of 0, on the side itself, does not exclude the point.
  return std::ranges::none_of(kAllSides, [&](Side side) {
    const auto [from, to] = side_ends(t, side);
    return signed_distance_to_line(from, to, centre) * signed_distance_to_line(from, to, p) < 0;
  });
}

bool tetragons_intersect(const tetragon_type& a, const tetragon_type& b) {
  if (lies_below(a, b) || lies_below(b, a) || lies_below(transposed(a), transposed(b)) ||
      lies_below(transposed(b), transposed(a))) {
    return false;
  }
  if (holds_a_corner_of(a, b) || holds_a_corner_of(b, a)) return true;

  // They may still cross like the bars of a plus sign.
  const int last_row = truncate(std::max(a.bottom_left.y, a.bottom_right.y));
  for (int row = truncate(std::min(a.top_left.y, a.top_right.y)); row <= last_row; ++row) {
    const Interval in_a = tetragon_span_at_row(row, a);
    const Interval in_b = tetragon_span_at_row(row, b);
    // The strict tests drop rows that miss an outline or cover a single pixel of it; spans 10..50
    // and 50..90 overlap at 50.
    if (in_a.first < in_a.last && in_b.first < in_b.last && in_a.first <= in_b.last &&
        in_b.first <= in_a.last) {
      return true;
    }
  }
  return false;
}

tetragon_type corners_from_side_lines(const linear_tetragon_sides_type& sides) {
  return {intersect_lines(sides.left, sides.top), intersect_lines(sides.right, sides.top),
          intersect_lines(sides.left, sides.bottom), intersect_lines(sides.right, sides.bottom)};
}

linear_side_type line_of_side(const tetragon_type& t, Side side) {
  auto [from, to] = side_ends(t, side);
  // Left and right sides are written x = slope y + offset, so a vertical one gets slope 0 and not
  // an infinite one: (10, 0) to (20, 100) gives slope 0.1 and offset 10.
  if (is_vertical(side)) from = transposed(from), to = transposed(to);
  const double slope = to.x == from.x ? 0 : (to.y - from.y) / (to.x - from.x);
  return {slope, from.y - from.x * slope};
}

tetragon_type tetragon_grid_cell(int columns, int rows, int column, int row,
                                 const tetragon_type& t) {
  // Past this check `columns` and `rows` are at least 1, so `between` never divides by zero.
  if (column < 0 || column >= columns || row < 0 || row >= rows) return t;
  const auto node = [&](int across, int down) {
    return between(between(t.top_left, t.bottom_left, down, rows),
                   between(t.top_right, t.bottom_right, down, rows), across, columns);
  };
  return {node(column, row), node(column + 1, row), node(column, row + 1),
          node(column + 1, row + 1)};
}

void compute_starts_stops_for_tetragon(const tetragon_type* t, int width, std::span<int> starts,
                                       std::span<int> stops) {
  for (size_t row = 0; row < starts.size(); ++row) {
    const Interval span = t ? tetragon_span_at_row(static_cast<int>(row), *t) : Interval{0, width};
    // Columns 10 to 20 become [9, 21). A missed row gives start 9998 and stop -9998, hence nothing
    // to visit.
    starts[row] = std::max(span.first - 1, 0);
    stops[row] = std::min(span.last + 1, width);
  }
}

void determine_starts_stops_for_corridor(int width, int height, double scale,
                                         const linear_tetragon_sides_type& sides,
                                         std::span<int> starts, std::span<int> stops) {
  tetragon_type corridor = corners_from_side_lines(sides);
  scale_tetragon(corridor, scale, scale);
  // Clamped to 0 before it becomes unsigned, where a negative count would turn huge; 301 rows at
  // scale 0.5 give 150. Later rows keep their old contents.
  const size_t rows = std::min<size_t>(std::max(truncate(height * scale), 0), starts.size());
  compute_starts_stops_for_tetragon(&corridor, truncate(width * scale), starts.first(rows), stops);
}

}  // namespace numeric
