// Advice for the person who holds the camera, worked out from one rotated rectangle around a
// tracked document. Targets are rectangles of the frame.
//
// Advice is -1, 0 or +1. Without a boundary or a reference feature, and for a target without size,
// all advice is 0 and all tests fail.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core/types.hpp>
#include <vector>

#include "vel/machine_vision/detectors/detected_document.h"

namespace tavex::vel::machine_vision {

class CaptureGuidance {
 public:
  // The first two fall back on each other; any other value acts as the first.
  enum GuidanceSource : int32_t {
    DOCUMENT_BOUNDARY,
    REFERENCE_FEATURE,  // The corners projected from it.
    BEST_RECTANGLE,     // The boundary's confident edges, completed by the projected corners.
  };

  // Keeps no reference to the document.
  CaptureGuidance(const TrackedDocument& document, GuidanceSource source);

  bool isGuidanceAvailable() const { return m_isAvailable; }
  bool isEdgeSupportStrongerThanThreshold() const { return m_isAvailable; }
  bool isInternalContrastLowerThanThreshold() const { return m_isAvailable; }

  // All zero without guidance. The width is the side nearer to horizontal.
  const cv::RotatedRect& getDocumentRectangle() const { return m_rectangle; }
  // Its corners, clockwise from the top left.
  const std::vector<cv::Point2f>& getCorners() const { return m_corners; }

  // -1 when the document's area is less than `lower` times the target's; +1 when it is more than
  // `upper` times, or when the document is only partly seen.
  double getZoomGuidance(const cv::Rect& target, double lower, double upper) const;
  // -1 when the document is turned clockwise by more than the tolerance, +1 the other way.
  double getTurnGuidance(double toleranceDegrees) const;
  // -1 when the document lies left of (above) the target's centre by more than `tolerance` times
  // the target's width (height), +1 on the other side.
  double getHorizontalMovementGuidance(const cv::Rect& target, double tolerance) const;
  double getVerticalMovementGuidance(const cv::Rect& target, double tolerance) const;

  // `expected` is width over height, and `tolerance` a share of it.
  bool isAspectRatioWithinLimits(double expected, double tolerance, bool anyOrientation) const;
  // The rectangle covers `minCovered` of the target, and the boundary's area is at most
  // `maxAreaRatio` times the target's.
  bool isTargetRectangleFilled(const cv::Rect& target, double minCovered,
                               double maxAreaRatio) const;
  // The share of the target's width that the document spans lies strictly between the bounds.
  bool isTargetRectangleBottomEdgeFilled(const cv::Rect& target, double lower, double upper) const;
  // Whether all edges, and the left, right, top and bottom edge, lie inside the frame.
  std::array<bool, 5> areEdgesInView(cv::Size2f frameSize) const;

  // Where the line through the first two points meets that through the last two; `firstTo` if
  // they are parallel.
  static cv::Point2f getIntersectionPoint(const cv::Point2f& firstFrom, const cv::Point2f& firstTo,
                                          const cv::Point2f& secondFrom,
                                          const cv::Point2f& secondTo);

 private:
  bool canAdvise(const cv::Rect& target) const { return m_isAvailable && !target.empty(); }

  bool m_isAvailable;
  bool m_isPartial;
  float m_boundaryArea;
  cv::RotatedRect m_rectangle;
  std::vector<cv::Point2f> m_corners;
};

}  // namespace tavex::vel::machine_vision
