/*
 * Two stateless tests of whether a rectangle held still between two frames. isStableV2 compares
 * the areas first, then the shift of the centre, the turn and the shift of the corners, and stops
 * at the first that is too large. isStable intersects the rectangles and weighs the overlap
 * against both areas. Both turn away a zero area before they divide by it.
 */
#include "vel/machine_vision/tracking/steadiness.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr double kMinAreaRatio = 0.8;
constexpr double kMaxAreaRatio = 1.2;
constexpr double kMaxShift = 0.05;  // Of the shortest side of either rectangle.
constexpr float kMaxTurnDegrees = 1;

float distance(cv::Point2f a, cv::Point2f b) { return static_cast<float>(cv::norm(a - b)); }

// Folds angles below -45 by a quarter turn, so that one pose described with its sides swapped
// compares as close: -89.8 becomes 0.2, next to 0.
float levelAngle(const cv::RotatedRect& rectangle) {
  return rectangle.angle < -45 ? rectangle.angle + 90 : rectangle.angle;
}

// The farthest that a corner of `current` lies from all corners of `previous`.
float largestCornerShift(const cv::RotatedRect& current, const cv::RotatedRect& previous) {
  const std::vector<cv::Point2f> previousCorners = cornersOf(previous);
  float largest = 0;
  for (const cv::Point2f& corner : cornersOf(current)) {
    // Taking the nearest corner makes the order in which corners are listed irrelevant.
    float nearest = std::numeric_limits<float>::max();
    for (const cv::Point2f& other : previousCorners) {
      nearest = std::min(nearest, distance(corner, other));
    }
    largest = std::max(largest, nearest);
  }
  return largest;
}

}  // namespace

bool isStableV2(const cv::RotatedRect& current, const cv::RotatedRect& previous) {
  const auto [smallerArea, largerArea] = std::minmax({current.size.area(), previous.size.area()});
  // Smaller over larger is at most 1, so the lower bound alone is enough here: areas 70 and 100
  // give 0.7 and fail.
  if (smallerArea == 0 || smallerArea / largerArea < kMinAreaRatio) return false;

  const float shortestSide = std::min(
      {current.size.width, current.size.height, previous.size.width, previous.size.height});
  // Relative to size: with a shortest side of 200 pixels, a shift of 9 passes (0.045) and 11 does
  // not (0.055).
  const auto isSmall = [&](float shift) { return shift / shortestSide <= kMaxShift; };
  return isSmall(distance(current.center, previous.center)) &&
         std::abs(levelAngle(current) - levelAngle(previous)) <= kMaxTurnDegrees &&
         isSmall(largestCornerShift(current, previous));
}

bool isStable(const cv::RotatedRect& current, const cv::RotatedRect& previous) {
  if (current.size.area() == 0 || previous.size.area() == 0) return false;
  std::vector<cv::Point2f> overlap;
  if (rotatedRectangleIntersection(current, previous, overlap) == Intersection::kNone) return false;

  const double overlapArea = convexArea(overlap);
  // Both must be filled: an area of 50 wholly inside one of 100 fills itself but only half of the
  // other, and fails.
  const auto fills = [&](const cv::RotatedRect& rectangle) {
    const double ratio = overlapArea / rectangle.size.area();
    return ratio >= kMinAreaRatio && ratio <= kMaxAreaRatio;
  };
  return fills(current) && fills(previous);
}

}  // namespace tavex::vel::machine_vision
