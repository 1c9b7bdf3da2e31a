/*
 * Derives the normal form of a line from its foot point and compares lines through it. The
 * constructor computes rho, sine, cosine and angle once; nothing refreshes them, so changing a
 * foot point later leaves them stale. Crossings and angle tests then need only products of the
 * stored sines and cosines.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/norm_form_line.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr double kParallelDeterminant = 1e-06;
const cv::Point2f kNoCrossing(-1000, -1000);

}  // namespace

NormFormLine::NormFormLine(const cv::Point_<float>& foot, float lineWeight,
                           const std::vector<cv::Vec4f>& lineSegments)
    : weight(lineWeight), footPoint(foot), segments(lineSegments) {
  const double x = foot.x;
  const double y = foot.y;
  rho = static_cast<float>(std::sqrt(x * x + y * y));
  sinTheta = foot.y / rho;
  // Rounding in the division could land just outside [-1, 1], where acos returns NaN.
  cosTheta = std::clamp(foot.x / rho, -1.0f, 1.0f);
  // A foot point of (3, 4) gives rho 5, cosine 0.6 and 53.1 degrees; (3, -4) gives the same angle.
  angle = static_cast<float>(static_cast<double>(std::acos(cosTheta)) / std::numbers::pi * 180.0);
}

cv::Point2f NormFormLine::Intersect(const NormFormLine& other) const {
  // The sine of the angle between the normals, used as the determinant of Cramer's rule: x = 3 and
  // y = 4 give 1 and cross at (3, 4).
  const float det = cosTheta * other.sinTheta - sinTheta * other.cosTheta;
  if (std::abs(static_cast<double>(det)) <= kParallelDeterminant) return kNoCrossing;
  return {(rho * other.sinTheta - other.rho * sinTheta) / det,
          (other.rho * cosTheta - rho * other.cosTheta) / det};
}

float NormFormLine::NormSimilarity(const NormFormLine& other) const {
  return std::abs(sinTheta * other.sinTheta + cosTheta * other.cosTheta);
}

float NormFormLine::LinesDistance(const NormFormLine& other) const {
  const double dx = footPoint.x - other.footPoint.x;
  const double dy = footPoint.y - other.footPoint.y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

void NormFormLine::FindOrthogonalLines(const std::vector<NormFormLine>& lines,
                                       std::vector<NormFormLine>& output,
                                       const NormFormLine& reference, float minSine) {
  // Matches are added after whatever `output` already holds.
  for (const NormFormLine& line : lines) {
    if (line.isOrthogonalTo(reference, minSine)) output.push_back(line);
  }
}

void NormFormLine::FindOrthogonalLines(const std::vector<NormFormLine>& lines,
                                       std::vector<int>& indices, const NormFormLine& reference,
                                       float minSine) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].isOrthogonalTo(reference, minSine)) indices.push_back(static_cast<int>(i));
  }
}

}  // namespace tavex::vel::xqpx::detection::detail
