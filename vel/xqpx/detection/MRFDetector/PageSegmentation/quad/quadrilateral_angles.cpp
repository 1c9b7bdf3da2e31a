/*
 * Computes the four corner angles from unit vectors along the sides, taking the arc cosine of the
 * dot product of the two sides that meet. The rounding mode affects both the vectors and the
 * conversion to degrees.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/quadrilateral_angles.h"

#include <cmath>
#include <numbers>

namespace tavex::vel::xqpx::detection::detail {
namespace {

// Keeps the division defined for coinciding corners: their side becomes a zero vector, and the
// angles at its ends read 90 degrees.
constexpr double kFloor = 1e-30;

cv::Point2f unit(cv::Point2f from, cv::Point2f to, AngleRounding rounding) {
  const cv::Point2f d = to - from;
  const double length =
      std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y) + kFloor;
  if (rounding == AngleRounding::kUnitInDouble) {
    return {static_cast<float>(d.x / length), static_cast<float>(d.y / length)};
  }
  const auto floatLength = static_cast<float>(length);
  return {d.x / floatLength, d.y / floatLength};
}

}  // namespace

std::array<double, 4> interiorAngles(const std::vector<cv::Point2f>& c, AngleRounding rounding) {
  const cv::Point2f u03 = unit(c[3], c[0], rounding);
  const cv::Point2f u01 = unit(c[1], c[0], rounding);
  const cv::Point2f u12 = unit(c[2], c[1], rounding);
  const cv::Point2f u32 = unit(c[2], c[3], rounding);
  // Both vectors must point into the corner or both out of it. At corners 1 and 3 one arrives and
  // one leaves, hence the minus sign.
  const float cosines[] = {u03.dot(u01), -u01.dot(u12), u12.dot(u32), -u03.dot(u32)};
  std::array<double, 4> angles{};
  for (int k = 0; k < 4; ++k) {
    const auto radians = static_cast<double>(std::acos(cosines[k]));
    angles[k] = rounding == AngleRounding::kUnitInDouble ? radians / (std::numbers::pi / 180)
                                                         : radians * 180 / std::numbers::pi;
  }
  return angles;
}

}  // namespace tavex::vel::xqpx::detection::detail
