/*
 * Turns pictures by quarter turns and straightens quadrilaterals. For a crop, the corners are
 * ordered first, since both the side lengths and the perspective transform rely on their positions
 * in the vector.
 */
#include "vel/xqpx/core/geometry.h"

#include <cmath>
#include <span>

#include <opencv2/imgproc.hpp>

#include "numeric/corner_order.h"
#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx {
namespace {

constexpr double kMinCropSide = 100;  // pixels
constexpr double kParallelDeterminant = 1e-8;

double length(cv::Point2f from, cv::Point2f to) {
  const cv::Point2f edge = to - from;
  return std::sqrt(double{edge.x} * edge.x + double{edge.y} * edge.y);
}

// The mean of two opposite sides, at least the smallest crop side, rounded half to even.
int cropSide(double side, double opposite) {
  // Sides of 120 and 125 average 122.5 and give 122; sides of 30 and 50 give the minimum of 100.
  return static_cast<int>(std::nearbyint(std::max((side + opposite) / 2, kMinCropSide)));
}

}  // namespace

void rotate(const QpxImage& source, QpxImage& target, int angleDegrees) {
  const cv::Mat& from = source.detail().mat;
  cv::Mat& to = target.detail().mat;
  switch (angleDegrees) {
    case 0:
    case 360:
      to = from.clone();
      break;
    case 90:
      // A transpose followed by a flip of the rows makes the turn: a row A B becomes a column with
      // A on top, then one with B on top.
      cv::transpose(from, to);
      cv::flip(to, to, 0);
      break;
    case 180:
      cv::flip(from, to, -1);
      break;
    case 270:
      cv::transpose(from, to);
      cv::flip(to, to, 1);
      break;
    default:
      XQPX_ERROR(core::kErrorConfiguration, "Rotation for non-90 degree angles not defined yet");
  }
}

void orderPoints(std::vector<cv::Point2f>& points) {
  // The fixed-size span below has undefined behaviour for any other count, so this check must come
  // first.
  XQPX_CHECK(points.size() == 4);
  numeric::orderCorners(std::span<cv::Point2f, 4>(points.data(), 4));
}

bool lineIntersection(cv::Point2f a1, cv::Point2f a2, cv::Point2f b1, cv::Point2f b2,
                      cv::Point2f& crossing) {
  const cv::Point2f d = a2 - a1, e = b2 - b1;
  const float determinant = d.x * e.y - d.y * e.x;
  if (std::abs(double{determinant}) < kParallelDeterminant) return false;
  // The position along a1 to a2, not limited to 0..1, so the crossing may lie outside both
  // segments. For (0,0)-(2,0) and (1,-1)-(1,1) the determinant is 4, t is 2 / 4 = 0.5 and the
  // crossing is (1,0).
  const float t = ((b1.x - a1.x) * e.y - (b1.y - a1.y) * e.x) / determinant;
  crossing = a1 + t * d;
  return true;
}

cv::Mat cropToRectangle(const cv::Mat& image, std::vector<cv::Point2f> corners) {
  // `corners` is a copy, so the caller's order stays as it was.
  orderPoints(corners);
  const int width = cropSide(length(corners[0], corners[1]), length(corners[3], corners[2]));
  const int height = cropSide(length(corners[0], corners[3]), length(corners[1], corners[2]));
  cv::Mat crop = cv::Mat::zeros(height, width, image.type());
  const std::vector<cv::Point2f> target = {
      {0, 0}, {float(width), 0}, {float(width), float(height)}, {0, float(height)}};
  // Corners are paired by index, so `target` must list them in the same order as orderPoints().
  // The transform leads from image to crop, and warpPerspective inverts it to look up each crop
  // pixel.
  const cv::Mat transform = cv::getPerspectiveTransform(corners, target, cv::DECOMP_LU);
  cv::warpPerspective(image, crop, transform, crop.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar());
  return crop;
}

}  // namespace tavex::vel::xqpx
