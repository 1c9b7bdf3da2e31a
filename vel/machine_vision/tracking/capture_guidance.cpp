#include "vel/machine_vision/tracking/capture_guidance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::vel::machine_vision {
namespace {

using Corners = std::vector<cv::Point2f>;

enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

bool hasBoundary(const DetectedDocument& document) {
  return document.m_Boundary.m_BoundaryType != DetectedDocumentBoundary::NOT_FOUND;
}

bool hasFeature(const DetectedDocument& document) {
  return document.m_ReferenceFeature.m_FeatureType != DetectedReferenceFeature::NOT_FOUND;
}

// Takes each corner from the boundary where a confident edge vouches for it, and from the reference
// feature's projection otherwise.
cv::RotatedRect calculateBestRectangle(const DetectedDocument& document) {
  const DetectedDocumentBoundary& boundary = document.m_Boundary;
  const Corners& found = boundary.m_Corners;
  const Corners& projected = document.m_ReferenceFeature.m_ProjectedCorners;
  if (!hasFeature(document) || projected.size() < 4) return toRotatedRect(found);
  if (found.size() < 4) return toRotatedRect(projected);

  const bool trustLeft = boundary.isEdgeBeforeCornerConfident(kTopLeft);
  const bool trustTop = boundary.isEdgeBeforeCornerConfident(kTopRight);
  const bool trustRight = boundary.isEdgeBeforeCornerConfident(kBottomRight);
  const bool trustBottom = boundary.isEdgeBeforeCornerConfident(kBottomLeft);

  Corners best(4);
  const auto placeEdge = [&](Corner left, Corner right, bool trustEdge) {
    best[left] = trustLeft || trustEdge ? found[left] : projected[left];
    if (trustEdge) {
      best[right] = found[right];
    } else if (trustRight) {
      best[right] = CaptureGuidance::getIntersectionPoint(best[left], projected[right],
                                                          found[kTopRight], found[kBottomRight]);
    } else {
      best[right] = projected[right];
    }
  };
  placeEdge(kTopLeft, kTopRight, trustTop);
  placeEdge(kBottomLeft, kBottomRight, trustBottom);
  return toRotatedRect(best);
}

cv::RotatedRect guidanceRectangle(const DetectedDocument& document,
                                  CaptureGuidance::GuidanceSource source) {
  if (source == CaptureGuidance::BEST_RECTANGLE) return calculateBestRectangle(document);
  const bool useFeature =
      source == CaptureGuidance::REFERENCE_FEATURE ? hasFeature(document) : !hasBoundary(document);
  return toRotatedRect(useFeature ? document.m_ReferenceFeature.m_ProjectedCorners
                                  : document.m_Boundary.m_Corners);
}

// The advice that undoes `deviation`, once that exceeds the tolerance.
double adviceAgainst(double deviation, double tolerance) {
  if (deviation > tolerance) return -1;
  return deviation < -tolerance ? 1 : 0;
}

double movementAdvice(int targetStart, int targetLength, float center, double tolerance) {
  const auto targetCenter = static_cast<float>(int64_t{targetStart} + targetLength / 2);
  return adviceAgainst((targetCenter - center) / static_cast<float>(targetLength), tolerance);
}

double areaOf(const cv::Rect& target) { return cv::Rect2d(target).area(); }

}  // namespace

CaptureGuidance::CaptureGuidance(const TrackedDocument& document, GuidanceSource source)
    : m_isAvailable(hasBoundary(document) || hasFeature(document)),
      m_isPartial(document.m_Boundary.m_BoundaryType == DetectedDocumentBoundary::PARTIAL_OBJECT),
      m_boundaryArea(toRotatedRect(document.m_Boundary.m_Corners).size.area()),
      m_rectangle(m_isAvailable ? guidanceRectangle(document, source) : cv::RotatedRect()),
      m_corners(orderedCornersOf(m_rectangle)) {}

double CaptureGuidance::getZoomGuidance(const cv::Rect& target, double lower, double upper) const {
  if (!canAdvise(target)) return 0;
  const double ratio = m_rectangle.size.area() / areaOf(target);
  if (ratio < lower) return -1;
  return ratio > upper || m_isPartial ? 1 : 0;
}

double CaptureGuidance::getTurnGuidance(double toleranceDegrees) const {
  if (!m_isAvailable) return 0;
  const cv::Point2f bottom = m_corners[kBottomRight] - m_corners[kBottomLeft];
  return adviceAgainst(std::atan2(bottom.y, bottom.x) * 180 / std::numbers::pi, toleranceDegrees);
}

double CaptureGuidance::getHorizontalMovementGuidance(const cv::Rect& target,
                                                      double tolerance) const {
  if (!m_isAvailable || target.width <= 0) return 0;
  return movementAdvice(target.x, target.width, m_rectangle.center.x, tolerance);
}

double CaptureGuidance::getVerticalMovementGuidance(const cv::Rect& target,
                                                    double tolerance) const {
  if (!m_isAvailable || target.height <= 0) return 0;
  return movementAdvice(target.y, target.height, m_rectangle.center.y, tolerance);
}

bool CaptureGuidance::isAspectRatioWithinLimits(double expected, double tolerance,
                                                bool anyOrientation) const {
  cv::Size2f size = m_rectangle.size;
  if (!m_isAvailable || size.empty() || expected <= 0) return false;
  if (anyOrientation && (size.width > size.height) != (expected > 1)) {
    std::swap(size.width, size.height);
  }
  return std::abs(1 - size.width / size.height / expected) <= tolerance;
}

bool CaptureGuidance::isTargetRectangleFilled(const cv::Rect& target, double minCovered,
                                              double maxAreaRatio) const {
  if (!canAdvise(target)) return false;
  const cv::Rect2f box = target;
  const cv::RotatedRect upright({box.x + box.width / 2, box.y + box.height / 2}, box.size(), 0);
  Corners overlap;
  return rotatedRectangleIntersection(upright, m_rectangle, overlap) != Intersection::kNone &&
         convexArea(overlap) / areaOf(target) >= minCovered &&
         m_boundaryArea / areaOf(target) <= maxAreaRatio;
}

bool CaptureGuidance::isTargetRectangleBottomEdgeFilled(const cv::Rect& target, double lower,
                                                        double upper) const {
  if (!m_isAvailable || target.width <= 0) return false;
  const cv::Rect2d goal = target, bounds = m_rectangle.boundingRect();
  const double overlap = std::min(goal.br().x, bounds.br().x) - std::max(goal.x, bounds.x);
  const double share = overlap / goal.width;
  return share > lower && share < upper;
}

std::array<bool, 5> CaptureGuidance::areEdgesInView(cv::Size2f frameSize) const {
  if (!m_isAvailable) return {};
  const cv::Rect2f frame({0, 0}, frameSize);
  const auto inView = [&](Corner from, Corner to) {
    return frame.contains(m_corners[from]) && frame.contains(m_corners[to]);
  };
  const bool left = inView(kBottomLeft, kTopLeft), right = inView(kTopRight, kBottomRight);
  return {left && right, left, right, inView(kTopLeft, kTopRight),
          inView(kBottomRight, kBottomLeft)};
}

cv::Point2f CaptureGuidance::getIntersectionPoint(const cv::Point2f& firstFrom,
                                                  const cv::Point2f& firstTo,
                                                  const cv::Point2f& secondFrom,
                                                  const cv::Point2f& secondTo) {
  const cv::Point2d first = firstTo - firstFrom, second = secondTo - secondFrom;
  const cv::Point2d between = secondFrom - firstFrom;
  const double determinant = first.cross(second);
  if (determinant == 0) return firstTo;
  return cv::Point2d(firstFrom) + first * (between.cross(second) / determinant);
}

}  // namespace tavex::vel::machine_vision
