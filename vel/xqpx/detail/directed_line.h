// A straight line through two integer points, kept in the slope form of its main direction, and
// the pixels it yields inside its bounds: bands along it, points along or across it, crossings.
// The bounds include both ends: x in [x, x + width], y in [y, y + height].
#pragma once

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
  // Fills the band over the main range [low, high] of `axis` (0 for x, 1 for y).
  std::vector<cv::Point> bandPoints(int axis, int from, int to, int thickness) const;

  cv::Point m_first, m_second;
  cv::Rect m_bounds;
  double m_slope = 0;
  double m_intercept = 0;
  int m_orientation = kNotSet;
  double m_segmentLength = 0;
};

}  // namespace tavex::vel::xqpx::detail
