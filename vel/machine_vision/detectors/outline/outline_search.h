// Finds a document's outline: scans its sides, combines their candidate lines into tetragons, and
// keeps the well-shaped one that lies best on the edges. The cheque, MRZ and corridor detectors
// differ in where they look and in the rules that they set.
#pragma once

#include "vel/machine_vision/detectors/document_detector.h"
#include "vel/machine_vision/detectors/outline/side_support.h"

namespace tavex::vel::machine_vision {

// Shares of a side's length that must lie on edges.
struct SupportThresholds {
  // All three keys are required.
  void read(const Configuration& configuration, const std::wstring& section);

  float MaxTopBottomSegmentSupportRatio = 0;  // Above it such a side is confident.
  float MaxLeftRightSegmentSupportRatio = 0;
  float TotalSegmentSupportRatio = 0;  // For the sum of the four shares.
};

// The largest error of a corner, in degrees, that a configured tolerance stands for.
inline float cornerErrorOf(float toleranceRatio) {
  return static_cast<float>(toleranceRatio / 0.02 * 7);
}

struct OutlineRules {
  SupportThresholds thresholds;
  SupportRule support = {};
  double maxCornerError = 0;  // Degrees from a right angle.
  // The shorter side over the longer; any unless positive. It also places a top that is not sought.
  float aspect = -1;
  float aspectTolerance = 0.05f;  // A share of `aspect`.
  bool rankByLength = false;      // By the supported cells, which favours the larger outline.
  bool fallbackMayLeaveFrame = false;
};

struct DocumentOutline {
  // Clockwise from the top left, in frame pixels, half a cell outside the sides found.
  std::vector<cv::Point2f> corners;
  // Otherwise no combination kept the rules, and each side is simply its strongest line.
  bool isWellShaped = false;
  PerSide<SideSupport> support;
  PerSide<bool> confident;  // A top that was not sought is not.
  bool allSidesSupported = false;

  int confidentCount() const {
    return confident.left + confident.right + confident.top + confident.bottom;
  }
  // NOT_FOUND, with the corners and with the flags in the order left, right, top, bottom.
  DetectedDocumentBoundary toBoundary() const;
};

// Empty when the scan fails, or when not even the strongest lines make a plausible document.
std::optional<DocumentOutline> findOutline(const SideScanPlan& plan, const EdgeMarker& markEdges,
                                           const OutlineRules& rules);

}  // namespace tavex::vel::machine_vision
