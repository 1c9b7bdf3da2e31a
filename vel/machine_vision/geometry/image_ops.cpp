/*
 * Geometry helpers for cutting a quadrilateral out of an image, testing points against a turned
 * rectangle and converting between point types. getRectangle() ties several together: it orders
 * the corners, derives a size from the side lengths and warps the image onto an upright rectangle
 * of that size.
 */
#include "vel/machine_vision/geometry/image_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "numeric/corner_order.h"
#include "numeric/scalar.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr float kMinStraightenedSide = 100;  // Pixels.

}  // namespace

void ImageOps::orderPoints(std::vector<cv::Point2f>& points) {
  CV_Assert(points.size() == 4);
  numeric::orderCorners(std::span<cv::Point2f, 4>(points.data(), 4));
}

// The corners are taken by value, so ordering them leaves the caller's list alone. They must end
// up in the order of cornersOfSize(), because the transform pairs the two lists by index.
cv::Mat ImageOps::getRectangle(const cv::Mat& image, std::vector<cv::Point2f> quadrilateral) {
  orderPoints(quadrilateral);
  // Corner 0 gives the width and corner 1 the height. Sides of 180 and 220 give 200, while 60 and
  // 80 average 70 and are raised to 100.
  const auto meanOfOppositeSides = [&](size_t corner) {
    const float sum = sideLength(quadrilateral[corner], quadrilateral[corner + 1]) +
                      sideLength(quadrilateral[corner + 2], quadrilateral[(corner + 3) % 4]);
    return std::max(sum / 2, kMinStraightenedSide);
  };
  const cv::Size size = truncated(cv::Point2d(meanOfOppositeSides(0), meanOfOppositeSides(1)));
  cv::Mat straightened;
  cv::warpPerspective(image, straightened,
                      cv::getPerspectiveTransform(quadrilateral, cornersOfSize(size)), size);
  return straightened;
}

bool ImageOps::contains(const cv::RotatedRect& rectangle, const cv::Point2f& point) {
  // Turning the point back about the centre allows a plain upright test, borders included. For a
  // 100 x 20 rectangle at the origin turned by 90 degrees, (0, 40) turns back to (40, 0) and is
  // inside.
  const double turnBack = -rectangle.angle * (std::numbers::pi / 180);
  const double cosine = std::cos(turnBack), sine = std::sin(turnBack);
  const cv::Point2f center = rectangle.center, offset = point - center;
  const auto x = static_cast<float>(center.x + cosine * offset.x - sine * offset.y);
  const auto y = static_cast<float>(cosine * offset.y + sine * offset.x + center.y);
  const cv::Size2f half = rectangle.size * 0.5f;
  return x >= center.x - half.width && x <= center.x + half.width && y >= center.y - half.height &&
         y <= center.y + half.height;
}

// A floating-point `to` is rounded to whole pixels by the conversion to cv::Point, while `from`
// keeps its fraction.
float sideLength(const cv::Point2f& from, const cv::Point& to) {
  const cv::Point2f side = from - cv::Point2f(to);
  return std::sqrt(side.dot(side));
}

std::vector<cv::Point2f> cornersOfSize(cv::Size2f size) {
  return {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
}

cv::Point truncated(cv::Point2d point) {
  return {numeric::truncate(point.x), numeric::truncate(point.y)};
}

std::vector<cv::Point> truncated(const std::vector<cv::Point2f>& points) {
  std::vector<cv::Point> whole;
  whole.reserve(points.size());
  for (const cv::Point2f& point : points) whole.push_back(truncated(point));
  return whole;
}

cv::Rect spanOf(const std::vector<cv::Point>& points) {
  // OpenCV counts both end pixels of whole-numbered points, so x from 10 to 50 is 41 wide; taking
  // off 1 gives the distance of 40.
  return points.empty() ? cv::Rect() : cv::boundingRect(points) - cv::Size(1, 1);
}

std::vector<cv::Point> relativeTo(cv::Point origin, std::vector<cv::Point> points) {
  for (cv::Point& point : points) point -= origin;
  return points;
}

}  // namespace tavex::vel::machine_vision
