// A straight line through two integer points, kept in the slope form of its main direction, and
// the pixels it yields inside its bounds: bands along it, points along or across it, crossings.
// The bounds include both ends: x in [x, x + width], y in [y, y + height].
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <opencv2/core/types.hpp>

namespace tavex::vel::xqpx::detail {

class DirectedLine {
 public:
  enum Direction : int { kAlong = 0, kAcross = 1 };
  enum Orientation : int { kNotSet = 0, kMostlyHorizontal = 1, kMostlyVertical = 2 };

  static const cv::Point s_invalidPoint;
  static const cv::Point2d s_invalidPoint2d;
  static bool isInvalid(cv::Point point) { return point == s_invalidPoint; }
  static bool isInvalid(cv::Point2d point);

  DirectedLine() { clear(); }
  DirectedLine(cv::Point first, cv::Point second, cv::Rect bounds) { set(first, second, bounds); }
  // Bounds (0, 0, width - 1, height - 1): the pixels of an image of this size.
  DirectedLine(cv::Point first, cv::Point second, cv::Size size) { set(first, second, size); }

  void clear();
  bool isSet() const { return m_orientation != kNotSet; }
  // Raises for two equal points.
  void set(cv::Point first, cv::Point second, cv::Rect bounds);
  void set(cv::Point first, cv::Point second, cv::Size size);

  std::pair<cv::Point, cv::Point> getEndPoints() const { return {m_first, m_second}; }
  double getSegmentLength() const { return m_segmentLength; }
  int orientation() const { return m_orientation; }
  // dy/dx when mostly horizontal, else dx/dy.
  double slope() const { return m_slope; }
  // y at x = 0 when mostly horizontal, else x at y = 0.
  double intercept() const { return m_intercept; }
  const cv::Rect& bounds() const { return m_bounds; }

  void shiftX(int dx);
  void shiftY(int dy);

  // The pixels of a band `thickness` wide along the line, x (or y) ascending and the other
  // coordinate ascending within it: 1 gives the nearest pixel, 2 the two that straddle the line.
  std::vector<cv::Point> getPointsInRangeX(int x1, int x2, int thickness) const;
  std::vector<cv::Point> getPointsInRangeY(int y1, int y2, int thickness) const;
  // The first band pixel of thickness 1, or s_invalidPoint.
  cv::Point getPointAtX(int x) const;
  cv::Point getPointAtY(int y) const;
  // Between the defining points along the main direction.
  std::vector<cv::Point> getPointsInSegment(int thickness) const;
  // Hands the same points, in the same order, to `visit` without collecting them.
  template <class Visit>
  void visitPointsInSegment(int thickness, Visit&& visit) const {
    if (!isSet() || thickness < 1) return;
    if (m_orientation == kMostlyHorizontal) {
      visitBand(0, m_first.x, m_second.x, thickness, visit);
    } else {
      visitBand(1, m_first.y, m_second.y, thickness, visit);
    }
  }

  // `distance` from `start` along the line (towards the second point) or across it.
  cv::Point2d getPointFrom(cv::Point2d start, double distance, Direction direction) const;
  // s_invalidPoint2d for parallel lines or a line that is not set.
  cv::Point2d getIntersection(const DirectedLine& other) const;

  // The Hough line x cos(theta) + y sin(theta) = rho, with rho measured from `origin`, between
  // the edges of a frame of the bounds' size.
  static DirectedLine fromPolar(float rho, float theta, const cv::Rect& bounds,
                                const cv::Point& origin);
  // Not provided.
  std::pair<float, float> toPolar() const { return {0.f, 0.f}; }

  // Appends, x outer and y inner, the pixels of the region whose coordinates lie within
  // `tolerance` of its edges, clamped to the bounds.
  void addPointsInRegion(double x0, double x1, double y0, double y1, double tolerance,
                         std::vector<cv::Point>& points) const;

 private:
  // The pixels whose centres lie within `tolerance` of [from, to], the ends included.
  static int firstPixel(double v, double tolerance) {
    const double below = std::floor(v);
    return static_cast<int>(v - below < tolerance ? below : below + 1);
  }
  static int lastPixel(double v, double tolerance) {
    const double above = std::ceil(v);
    return static_cast<int>(above - v < tolerance ? above : above - 1);
  }

  template <class Visit>
  void visitRegion(double x0, double x1, double y0, double y1, double tolerance,
                   Visit& visit) const {
    const int xFirst = std::max(firstPixel(x0, tolerance), m_bounds.x);
    const int xLast = std::min(lastPixel(x1, tolerance), m_bounds.x + m_bounds.width);
    const int yFirst = std::max(firstPixel(y0, tolerance), m_bounds.y);
    const int yLast = std::min(lastPixel(y1, tolerance), m_bounds.y + m_bounds.height);
    for (int x = xFirst; x <= xLast; ++x) {
      for (int y = yFirst; y <= yLast; ++y) visit(cv::Point(x, y));
    }
  }

  // The band over the main range between `from` and `to` of `axis` (0 for x, 1 for y), clamped
  // to the bounds. An odd thickness takes the nearest pixel and as many on either side; an even
  // one the pixels that straddle the line and as many more.
  template <class Visit>
  void visitBand(int axis, int from, int to, int thickness, Visit& visit) const {
    const int boundsStart = axis == 0 ? m_bounds.x : m_bounds.y;
    const int boundsEnd = boundsStart + (axis == 0 ? m_bounds.width : m_bounds.height);
    const int low = std::clamp(std::min(from, to), boundsStart, boundsEnd);
    const int high = std::clamp(std::max(from, to), boundsStart, boundsEnd);
    const int half = thickness % 2 == 1 ? (thickness - 1) / 2 : (thickness - 2) / 2;
    const double tolerance = thickness % 2 == 1 ? 0.5 : 1.0;
    for (int v = low; v <= high; ++v) {
      const double centre = m_slope * v + m_intercept;
      if (axis == 0) {
        visitRegion(v, v, centre - half, centre + half, tolerance, visit);
      } else {
        visitRegion(centre - half, centre + half, v, v, tolerance, visit);
      }
    }
  }

  std::vector<cv::Point> bandPoints(int axis, int from, int to, int thickness) const;

  cv::Point m_first, m_second;
  cv::Rect m_bounds;
  double m_slope = 0;
  double m_intercept = 0;
  int m_orientation = kNotSet;
  double m_segmentLength = 0;
};

}  // namespace tavex::vel::xqpx::detail
