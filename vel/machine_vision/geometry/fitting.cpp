/*
 * Fits four straight sides to a closed outline and intersects them to get the corners. The outline
 * is first reduced to its outermost positions on each row and column, which become labelled edge
 * points. Points likely to belong to a neighbouring side are then marked as removed, a line is
 * fitted to what is left of each side, and the support of the sides may be checked against the
 * corners. The corners are stored only at the end, so a failed fit leaves those of the last
 * success in place.
 */
#include "vel/machine_vision/geometry/fitting.h"

#include <cmath>

#include "numeric/edge_tube.h"
#include "vel/machine_vision/geometry/edge_lines.h"

namespace tavex::vel::machine_vision {
namespace {

using OutlinePoint = std::pair<int, int>;
using Coordinate = int OutlinePoint::*;

// Half of a 45 degree unit, so 22.5 degrees.
constexpr float kStrongTilt = 0.5f;
constexpr double kTubeWidening = 1.7;

// Pixels.
constexpr int kMaxEdgeStep = 6;
constexpr float kFlankClearance = 5;
constexpr int kColumnMargin = 4;  // An outline this near the image's border is no side.
constexpr int kRowMargin = 2;
constexpr double kSupportBeyondCorner = 200;  // Farther on, the points belong to another edge.

// The first and last position of an outline on each row, or on each column.
class OutlineExtents {
 public:
  // `line` numbers the rows or columns, of which there are `count`; `position` runs along them.
  OutlineExtents(std::span<const OutlinePoint> points, Coordinate line, Coordinate position,
                 int count)
      : m_near(count, -1), m_far(count, -1) {
    // Needs at least one point, all of them inside the image, since lines index the arrays
    // unchecked. Only consecutive points are joined, so the outline must repeat its first point to
    // be closed.
    for (size_t i = 1; i < points.size(); ++i) {
      addSegment({points[i - 1].*line, points[i - 1].*position},
                 {points[i].*line, points[i].*position});
    }
    const auto [first, last] = std::ranges::minmax(points, {}, line);
    const auto [nearest, farthest] = std::ranges::minmax(points, {}, position);
    // A point is labelled from the lines on both sides of it, and the outermost lines have a
    // neighbour on one side only.
    m_lines = {first.*line + 1, last.*line - 1};
    m_positions = {nearest.*position, farthest.*position};
  }

  BorderSampling sampling() const { return {m_lines, 1, kMaxEdgeStep}; }
  BorderPositions positions() const { return {m_near, m_far, m_positions.first, m_positions.last}; }

 private:
  struct Place {
    int line;
    int position;
  };

  void add(int line, int position) {
    // The -1 of an untouched line would win the minimum, so it is tested for; in the maximum below
    // it loses by itself.
    m_near[line] = m_near[line] < 0 ? position : std::min(m_near[line], position);
    m_far[line] = std::max(m_far[line], position);
  }

  void addSegment(Place from, Place to) {
    // A segment within one line needs only its ends, as just the extremes are kept, and
    // interpolating it would divide by zero.
    if (from.line == to.line) {
      add(from.line, from.position);
      add(to.line, to.position);
      return;
    }
    const auto lines = static_cast<float>(to.line - from.line);
    for (int line = std::min(from.line, to.line); line <= std::max(from.line, to.line); ++line) {
      add(line, static_cast<int>((to.line - line) / lines * from.position +
                                 (line - from.line) / lines * to.position));
    }
  }

  std::vector<int> m_near;
  std::vector<int> m_far;
  numeric::Interval m_lines;  // Without the outermost two.
  numeric::Interval m_positions;
};

edges_struct collectEdgePoints(std::span<const OutlinePoint> points, int height, int width) {
  const OutlineExtents rows(points, &OutlinePoint::second, &OutlinePoint::first, height);
  const OutlineExtents columns(points, &OutlinePoint::first, &OutlinePoint::second, width);
  edges_struct edges;
  // The positions are views into the two extents, which must live through these calls; the edge
  // points hold copies.
  find_horz_page_edges(rows.sampling(), rows.positions(), edges);
  find_vert_page_edges(columns.sampling(), columns.positions(), edges);
  return edges;
}

template <class Predicate>
void removeSmoothPoints(std::span<edge_point> points, Predicate unwanted) {
  for (edge_point& point : points) {
    // Removal only changes the label: the line fit skips negative labels and the support check
    // takes smooth points alone. Rough points are left in use.
    if (is_smooth(point) && unwanted(std::trunc(point.x), std::trunc(point.y))) {
      point.label = kRemovedPoint;
    }
  }
}

}  // namespace

bool Fitting::isTilted() const { return std::abs(m_tilt) > kStrongTilt; }

bool Fitting::isSupportWithinCorners(const edges_struct& edges, const PerSide<double>& tubes,
                                     const tetragon_sides_type& sides,
                                     const tetragon_type& corners) const {
  if (m_support == CornerSupport::kUnchecked) return true;
  return std::ranges::all_of(kAllSides, [&](Side side) {
    // With corners at 300 and 900 along the side, support may reach from 100 to 1100. A side
    // without matching smooth points passes, as its inverted interval breaks neither bound.
    const numeric::Interval support =
        check_support(side, edges.points[side], at(sides, side), tubes[side]);
    const auto [start, end] = numeric::side_ends(corners, side);
    return support.first >= along(side, start) - kSupportBeyondCorner &&
           support.last <= along(side, end) + kSupportBeyondCorner;
  });
}

void Fitting::edgePointFilter(std::span<edge_point> points, linear_side_type left,
                              linear_side_type right) {
  // Near a corner, the outermost position on a column can lie on a slanted left or right side, and
  // would pull the top or bottom line towards it. The distance is taken along the row, not square
  // to the side.
  removeSmoothPoints(points, [&](double x, double y) {
    const auto isOn = [&](linear_side_type side) {
      return std::abs(static_cast<float>(numeric::line_at(side, y)) - x) < kFlankClearance;
    };
    return isOn(left) || isOn(right);
  });
}

void Fitting::edgePointFilterSplitLeft(std::span<edge_point> points, int limit) const {
  if (isTilted()) removeSmoothPoints(points, [&](double, double y) { return y < limit; });
}

void Fitting::edgePointFilterSplitRight(std::span<edge_point> points, int limit) const {
  if (isTilted()) removeSmoothPoints(points, [&](double, double y) { return y > limit; });
}

bool Fitting::fit(std::span<const OutlinePoint> points, int height, int width, float tilt) {
  m_tilt = tilt;
  const auto isInImage = [&](OutlinePoint point) {
    return point.first >= 0 && point.first < width && point.second >= 0 && point.second < height;
  };
  // This check protects the unchecked indexing by row and column, and the searches for extremes,
  // which need a point.
  if (points.empty() || !std::ranges::all_of(points, isInImage)) return false;

  edges_struct edges = collectEdgePoints(points, height, width);
  PerSide<double> tubes;
  for (Side side : kAllSides) {
    // The tolerance is measured before any point is removed, and serves both the line fit and the
    // later support check.
    tubes[side] =
        kTubeWidening * determine_error_thr(edges.points[side],
                                            is_vertical(side) ? &edge_point::y : &edge_point::x);
  }
  // The row of the leftmost point is where the left flank turns from one side to the next; the
  // rightmost point does the same for the right.
  edgePointFilterSplitLeft(edges.points.left,
                           std::ranges::min_element(points, {}, &OutlinePoint::first)->second);
  edgePointFilterSplitRight(edges.points.right,
                            std::ranges::max_element(points, {}, &OutlinePoint::first)->second);

  // The limits themselves are excluded: in an image 640 wide, columns 5 to 635 count.
  const offsets_type box = {kColumnMargin, width - kColumnMargin, kRowMargin, height - kRowMargin};
  linear_tetragon_sides_type lines{};
  tetragon_sides_type sides{};
  for (Side side : kAllSides) {
    // The left and right lines must already be fitted when the top and bottom come up, so the
    // order of kAllSides matters here.
    if (!is_vertical(side)) edgePointFilter(edges.points[side], lines.left, lines.right);
    const auto line = check_side_linear(side, box, tubes[side], edges.points[side]);
    if (!line) return false;
    at(lines, side) = *line;
    at(sides, side) = {0, line->slope, line->offset};
  }

  const tetragon_type found = find_tetragon_corners_from_sides(width, height, false, sides);
  if (!isSupportWithinCorners(edges, tubes, sides, found)) return false;
  const auto single = [](double_point_type p) { return cv::Point2f(cv::Point2d(p.x, p.y)); };
  m_corners = {single(found.top_left), single(found.bottom_left), single(found.bottom_right),
               single(found.top_right)};
  return true;
}

}  // namespace tavex::vel::machine_vision
