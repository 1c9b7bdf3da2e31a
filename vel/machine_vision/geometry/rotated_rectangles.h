// Rotated rectangles: fitting one around points, its corners, and the overlap of two.
#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

#include "numeric/tetragon_types.h"

namespace tavex::vel::machine_vision {

// cv::minAreaRect with the angle in [-45, 45) degrees, clockwise on screen, so that the width is
// the side nearer to horizontal. Always use this one: OpenCV's own range differs between its
// versions, and jumps by 90 degrees just where a page lies level.
cv::RotatedRect levelMinAreaRect(cv::InputArray points);

// The same for exactly four points; all zero for any other count.
cv::RotatedRect toRotatedRect(const std::vector<cv::Point2f>& points);

// In the order of cv::RotatedRect::points.
std::vector<cv::Point2f> cornersOf(const cv::RotatedRect& rectangle);
// In the order of ImageOps::orderPoints.
std::vector<cv::Point2f> orderedCornersOf(const cv::RotatedRect& rectangle);
// From the top left, as the tetragon names its corners.
std::vector<cv::Point2d> clockwiseCornersOf(const tetragon_type& tetragon);

enum class Intersection { kNone, kPartial, kFull };

// The corners of the overlap, in no order. Without an overlap `points` stays as it is.
Intersection rotatedRectangleIntersection(const cv::RotatedRect& first,
                                          const cv::RotatedRect& second,
                                          std::vector<cv::Point2f>& points);

// The area of the convex polygon with these corners, in any order.
double convexArea(const std::vector<cv::Point2f>& points);

}  // namespace tavex::vel::machine_vision
