/*
 * Describes a line by the slope and intercept of the coordinate it mainly runs along, which keeps
 * the slope within -1 to 1 and lets vertical lines be stored without a division by zero. Pixel
 * queries end in the header's band and region visitors; a range given on the other axis is first
 * converted through the slope form. Crossings and offset points are computed from the same fields
 * and are not limited to the bounds. A line that is not set yields empty lists or the invalid
 * points, so callers must test for these.
 */
#include "vel/xqpx/detail/directed_line.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detail {
namespace {

constexpr int kInvalidCoordinate = std::numeric_limits<int>::max();
// Infinity equals itself, unlike a not-a-number value, so isInvalid can compare with ==.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Compared with the denominator in getIntersection, a difference of slopes or 1 minus their
// product, not with an angle.
constexpr double kParallelTolerance = 0.001;
constexpr size_t kReservedBandPoints = 1000;

}  // namespace

const cv::Point DirectedLine::s_invalidPoint(kInvalidCoordinate, kInvalidCoordinate);
const cv::Point2d DirectedLine::s_invalidPoint2d(kInfinity, kInfinity);

bool DirectedLine::isInvalid(cv::Point2d point) {
  return point.x == kInfinity && point.y == kInfinity;
}

void DirectedLine::clear() {
  m_first = m_second = s_invalidPoint;
  m_bounds = cv::Rect();
  m_slope = m_intercept = 0;
  // isSet reads the orientation alone, so this is what makes the line count as empty.
  m_orientation = kNotSet;
  m_segmentLength = 0;
}

void DirectedLine::set(cv::Point first, cv::Point second, cv::Rect bounds) {
  // Equal points would lead to 0 / 0 in the horizontal branch. The check precedes all assignments,
  // so a refused call leaves the former line in place.
  if (first == second) {
    XQPX_ERROR(core::kErrorInconsistent, "Cannot define a line from a single point");
  }
  m_first = first;
  m_second = second;
  m_bounds = bounds;
  const double dx = second.x - first.x, dy = second.y - first.y;
  // The comparison is strict, so an exact diagonal counts as mostly horizontal. From (1, 0) to (3,
  // 8), dx is 2 and dy 8: the line is mostly vertical with slope 0.25 and intercept 1, that is x =
  // 0.25 y + 1.
  if (std::abs(dx) < std::abs(dy)) {
    m_orientation = kMostlyVertical;
    m_slope = dx / dy;
    m_intercept = first.x - first.y * m_slope;
  } else {
    m_orientation = kMostlyHorizontal;
    m_slope = dy / dx;
    m_intercept = first.y - first.x * m_slope;
  }
  m_segmentLength = std::sqrt(dx * dx + dy * dy);
}

void DirectedLine::set(cv::Point first, cv::Point second, cv::Size size) {
  set(first, second, cv::Rect(0, 0, size.width - 1, size.height - 1));
}

// Moves the points but not the bounds, so part of the shifted line may fall outside and yield no
// pixels. Slope and intercept are derived again by set.
void DirectedLine::shiftX(int dx) {
  set(m_first + cv::Point(dx, 0), m_second + cv::Point(dx, 0), m_bounds);
}

void DirectedLine::shiftY(int dy) {
  set(m_first + cv::Point(0, dy), m_second + cv::Point(0, dy), m_bounds);
}

std::vector<cv::Point> DirectedLine::bandPoints(int axis, int from, int to, int thickness) const {
  // Widened to 64 bits because the difference of two ints may not fit in an int. The range is
  // taken before visitBand clamps it, so the reserve is only an estimate.
  const auto span = static_cast<size_t>(std::abs(int64_t{to} - from));
  std::vector<cv::Point> points;
  points.reserve(std::max(kReservedBandPoints, span * thickness));
  auto collect = [&points](cv::Point point) { points.push_back(point); };
  visitBand(axis, from, to, thickness, collect);
  return points;
}

std::vector<cv::Point> DirectedLine::getPointsInRangeX(int x1, int x2, int thickness) const {
  if (thickness < 1 || !isSet()) return {};
  if (m_orientation == kMostlyVertical) {
    // A vertical line (slope 0) has no y for an x range other than its own column.
    if (m_slope == 0) return {};
    // Solves x = slope * y + intercept for y. A negative slope swaps the ends, hence min and max.
    // Rounding outwards can add rows at the ends, so returned pixels may lie outside x1 to x2. The
    // call below goes straight to bandPoints for this orientation, so the two functions do not
    // call each other endlessly.
    const double y1 = (x1 - m_intercept) / m_slope, y2 = (x2 - m_intercept) / m_slope;
    return getPointsInRangeY(static_cast<int>(std::floor(std::min(y1, y2))),
                             static_cast<int>(std::ceil(std::max(y1, y2))), thickness);
  }
  return bandPoints(0, x1, x2, thickness);
}

std::vector<cv::Point> DirectedLine::getPointsInRangeY(int y1, int y2, int thickness) const {
  if (thickness < 1 || !isSet()) return {};
  if (m_orientation == kMostlyHorizontal) {
    // A level line has one y for every x, so a y range selects no part of it.
    if (m_slope == 0) return {};
    const double x1 = (y1 - m_intercept) / m_slope, x2 = (y2 - m_intercept) / m_slope;
    return getPointsInRangeX(static_cast<int>(std::floor(std::min(x1, x2))),
                             static_cast<int>(std::ceil(std::max(x1, x2))), thickness);
  }
  return bandPoints(1, y1, y2, thickness);
}

// On a mostly vertical line several pixels can share this column, and the one with the smallest y
// is returned. On a mostly horizontal line an x beyond the bounds is clamped, so the answer is
// then the pixel at the edge.
cv::Point DirectedLine::getPointAtX(int x) const {
  const std::vector<cv::Point> points = getPointsInRangeX(x, x, 1);
  return points.empty() ? s_invalidPoint : points.front();
}

cv::Point DirectedLine::getPointAtY(int y) const {
  const std::vector<cv::Point> points = getPointsInRangeY(y, y, 1);
  return points.empty() ? s_invalidPoint : points.front();
}

std::vector<cv::Point> DirectedLine::getPointsInSegment(int thickness) const {
  if (!isSet() || thickness < 1) return {};
  // Pixels come in ascending order of the main coordinate, even when the second point lies before
  // the first.
  return m_orientation == kMostlyHorizontal ? getPointsInRangeX(m_first.x, m_second.x, thickness)
                                            : getPointsInRangeY(m_first.y, m_second.y, thickness);
}

void DirectedLine::addPointsInRegion(double x0, double x1, double y0, double y1, double tolerance,
                                     std::vector<cv::Point>& points) const {
  auto collect = [&points](cv::Point point) { points.push_back(point); };
  visitRegion(x0, x1, y0, y1, tolerance, collect);
}

cv::Point2d DirectedLine::getPointFrom(cv::Point2d start, double distance,
                                       Direction direction) const {
  if (!isSet()) return s_invalidPoint2d;
  if (direction == kAcross) {
    const double dx = m_second.x - m_first.x, dy = m_second.y - m_first.y;
    // The direction turned by a quarter and brought to unit length. For a line from (0, 0) to (10,
    // 0), a distance of 3 moves by (0, -3), towards smaller y; a negative distance goes to the
    // other side.
    return start + distance * cv::Point2d(dy, -dx) / m_segmentLength;
  }
  if (direction != kAlong) {
    XQPX_ERROR(core::kErrorInconsistent, "Line::getPointFrom - invalid direction");
  }
  const bool forward =
      m_orientation == kMostlyHorizontal ? m_second.x > m_first.x : m_second.y > m_first.y;
  // One unit of the main coordinate covers sqrt(1 + slope²) of length. With slope 0.75 and
  // distance 5, t is 5 / 1.25 = 4 and the other coordinate changes by 3. The sign makes positive
  // distances lead towards the second point.
  const double t = (forward ? 1 : -1) * distance / std::sqrt(1 + m_slope * m_slope);
  return m_orientation == kMostlyHorizontal ? cv::Point2d(start.x + t, start.y + m_slope * t)
                                            : cv::Point2d(start.x + m_slope * t, start.y + t);
}

cv::Point2d DirectedLine::getIntersection(const DirectedLine& other) const {
  if (!isSet() || !other.isSet()) return s_invalidPoint2d;
  const double m1 = m_slope, b1 = m_intercept, m2 = other.m_slope, b2 = other.m_intercept;
  const bool sameOrientation = m_orientation == other.m_orientation;
  // With different orientations, putting x = m2 y + b2 into y = m1 x + b1 leaves 1 - m1 m2. That
  // nears 0 only when both slopes are close to 1 or both close to -1, where the two forms describe
  // nearly parallel diagonals.
  const double denominator = sameOrientation ? m1 - m2 : 1 - m1 * m2;
  if (std::abs(denominator) < kParallelTolerance) return s_invalidPoint2d;
  if (sameOrientation) {
    // Solved in the coordinate along the shared main axis.
    const double along = (b2 - b1) / denominator, across = m1 * along + b1;
    return m_orientation == kMostlyHorizontal ? cv::Point2d(along, across)
                                              : cv::Point2d(across, along);
  }
  if (m_orientation == kMostlyHorizontal) {
    // For y = 0.5 x + 1 and x = 2, this gives (0.5 * 2 + 1) / 1 = 2, the point (2, 2).
    const double y = (m1 * b2 + b1) / denominator;
    return {m2 * y + b2, y};
  }
  // The same solution with the roles exchanged, as the other line is now the mostly horizontal
  // one.
  const double y = (m2 * b1 + b2) / denominator;
  return {m1 * y + b1, y};
}

DirectedLine DirectedLine::fromPolar(float rho, float theta, const cv::Rect& bounds,
                                     const cv::Point& origin) {
  DirectedLine line;
  line.m_bounds = bounds;
  const double width = bounds.width, height = bounds.height;
  const double cosine = std::cos(theta), sine = std::sin(theta);
  double distance = rho;
  if (origin != cv::Point(0, 0)) {
    // Adds the origin's own distance along the normal, which makes rho relative to (0, 0). The
    // divisor is 1 but for rounding.
    distance += (origin.x * cosine + origin.y * sine) / (cosine * cosine + sine * sine);
  }
  const auto rounded = [](double x, double y) {
    return cv::Point(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y)));
  };
  constexpr double kQuarter = std::numbers::pi / 4;
  // Theta is the angle of the normal, so values around pi / 2 mean a mostly horizontal line.
  if (theta >= kQuarter && theta <= 3 * kQuarter) {
    line.m_orientation = kMostlyHorizontal;
    const double tangent = std::tan(std::numbers::pi / 2 - theta);
    const double slope = -tangent, c = distance / sine;
    // Where the line leaves the frame at the left or right edge, or else at the top or bottom.
    const auto endAt = [&](double x, double y) {
      // Where y = slope * x + c reaches 0, x is -c / slope, the same as c / tangent. With slope -1
      // and c = 30 in a frame 100 wide, y at the right edge is -69, so the end point becomes (30,
      // 0).
      if (y < 0) return rounded(c / tangent, 0);
      if (y >= height) return rounded(((height - 1) - c) / slope, height - 1);
      return rounded(x, y);
    };
    line.m_slope = slope;
    line.m_intercept = c;
    line.m_first = endAt(0, c);
    line.m_second = endAt(width - 1, (width - 1) * slope + c);
  } else {
    line.m_orientation = kMostlyVertical;
    const double slope = -std::tan(theta), c = distance / cosine;
    const auto endAt = [&](double x, double y) {
      if (x < 0) return rounded(0, -c / slope);
      if (x >= width) return rounded(width - 1, ((width - 1) - c) / slope);
      return rounded(x, y);
    };
    line.m_slope = slope;
    line.m_intercept = c;
    // The first point belongs to the top edge and the second to the bottom one, so the line is
    // directed downwards; in the other branch it runs from left to right.
    line.m_first = endAt(c, 0);
    line.m_second = endAt((height - 1) * slope + c, height - 1);
  }
  return line;
}

}  // namespace tavex::vel::xqpx::detail
