/*
 * Fits level rectangles around points, lists corners and finds the overlap of two rectangles. The
 * overlap gathers the points where edges cross, then the corners of each rectangle that lie in the
 * other, and drops repeats at the end. The edge helpers rely on exactly four corners in order
 * around the outline, as cornersOf gives them.
 */
#include "vel/machine_vision/geometry/rotated_rectangles.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::vel::machine_vision {
namespace {

using Points = std::vector<cv::Point2f>;

constexpr float kSamePointDistance = 1e-4f;  // Pixels.

cv::Point2f edgeFrom(const Points& corners, size_t corner) {
  return corners[(corner + 1) % 4] - corners[corner];
}

float cross(cv::Point2f a, cv::Point2f b) { return a.x * b.y - a.y * b.x; }

bool coincide(cv::Point2f a, cv::Point2f b) {
  return std::abs(a.x - b.x) <= kSamePointDistance && std::abs(a.y - b.y) <= kSamePointDistance;
}

// Solves first[i] + s * firstEdge = second[j] + t * secondEdge by cross products. With edges (10,
// 0) from (0, 0) and (0, 10) from (4, -5), the determinant is 100, s = 0.4 and t = 0.5, so they
// cross at (4, 0). Both ends count, so a crossing at a corner can turn up more than once.
Points edgeCrossings(const Points& first, const Points& second) {
  Points crossings;
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) {
      const cv::Point2f firstEdge = edgeFrom(first, i), secondEdge = edgeFrom(second, j);
      const float determinant = cross(firstEdge, secondEdge);
      if (determinant == 0) continue;
      const cv::Point2f between = second[j] - first[i];
      const float alongFirst = cross(between, secondEdge) / determinant;
      const float alongSecond = cross(between, firstEdge) / determinant;
      if (alongFirst >= 0 && alongFirst <= 1 && alongSecond >= 0 && alongSecond <= 1) {
        crossings.push_back(first[i] + alongFirst * firstEdge);
      }
    }
  }
  return crossings;
}

void addCornersInside(const Points& corners, const Points& outline, Points& points) {
  for (const cv::Point2f& corner : corners) {
    int edgesPassedOnTheRight = 0;
    for (size_t i = 0; i < 4; ++i) {
      edgesPassedOnTheRight += cross(edgeFrom(outline, i), corner - outline[i]) >= 0;
    }
    // The four signs agree for a point inside; taking 0 as well as 4 accepts an outline of either
    // winding.
    if (edgesPassedOnTheRight == 0 || edgesPassedOnTheRight == 4) points.push_back(corner);
  }
}

void removeDuplicates(Points& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = i + 1; j < points.size();) {
      if (cv::norm(points[i] - points[j]) < kSamePointDistance) {
        // The last point fills the gap, so j stays put to have it tested too. This loses the
        // order.
        points[j] = points.back();
        points.pop_back();
      } else {
        ++j;
      }
    }
  }
}

}  // namespace

cv::RotatedRect levelMinAreaRect(cv::InputArray points) {
  cv::RotatedRect rectangle = cv::minAreaRect(points);
  // An angle of 90 is one quarter turn, so it becomes 0 and the sides swap; -90 gives -1 and does
  // the same. fmod keeps the sign, hence the test against 0 and not for 1.
  const double quarterTurns = std::floor((rectangle.angle + 45.0) / 90);
  rectangle.angle -= static_cast<float>(90 * quarterTurns);
  if (std::fmod(quarterTurns, 2) != 0) std::swap(rectangle.size.width, rectangle.size.height);
  return rectangle;
}

cv::RotatedRect toRotatedRect(const Points& points) {
  return points.size() == 4 ? levelMinAreaRect(points) : cv::RotatedRect();
}

Points cornersOf(const cv::RotatedRect& rectangle) {
  Points corners(4);
  rectangle.points(corners.data());
  return corners;
}

Points orderedCornersOf(const cv::RotatedRect& rectangle) {
  Points corners = cornersOf(rectangle);
  ImageOps::orderPoints(corners);
  return corners;
}

std::vector<cv::Point2d> clockwiseCornersOf(const tetragon_type& tetragon) {
  const auto& [topLeft, topRight, bottomLeft, bottomRight] = tetragon;
  std::vector<cv::Point2d> corners;
  for (const double_point_type& corner : {topLeft, topRight, bottomRight, bottomLeft}) {
    corners.emplace_back(corner.x, corner.y);
  }
  return corners;
}

Intersection rotatedRectangleIntersection(const cv::RotatedRect& first,
                                          const cv::RotatedRect& second, Points& points) {
  const Points firstCorners = cornersOf(first), secondCorners = cornersOf(second);
  // Without this, equal rectangles would cross at their corners and count as partial.
  if (std::equal(firstCorners.begin(), firstCorners.end(), secondCorners.begin(), coincide)) {
    points = firstCorners;
    return Intersection::kFull;
  }
  Points found = edgeCrossings(firstCorners, secondCorners);
  // Decided before any corners join the list: no crossings, but corners inside, means that one
  // rectangle holds the other.
  const Intersection kind = found.empty() ? Intersection::kFull : Intersection::kPartial;
  addCornersInside(firstCorners, secondCorners, found);
  addCornersInside(secondCorners, firstCorners, found);
  removeDuplicates(found);
  if (found.empty()) return Intersection::kNone;
  points = std::move(found);
  return kind;
}

double convexArea(const Points& points) {
  Points hull;
  cv::convexHull(points, hull);
  return cv::contourArea(hull);
}

}  // namespace tavex::vel::machine_vision
