// Finds the four sides of a cheque: of a front around its code line, of a back anywhere.
//
// A frame is handled in two calls. An initialisation places a corridor for each side and says how
// edges are told from colour steps; it refuses a frame without colour, and a code line that is
// unknown, runs backwards or slants by 30 degrees or more. detectCheckBoundaries then seeks each
// side in its corridor and chooses the outline.
#pragma once

#include "vel/machine_vision/detectors/document_detector.h"
#include "vel/machine_vision/detectors/outline/difference_edges.h"
#include "vel/machine_vision/detectors/outline/outline_search.h"

namespace tavex::vel::machine_vision {

struct CheckSideConfig {
  // Every key is required.
  void initialize(const Configuration& configuration, const std::wstring& section);

  SupportThresholds support;
  float contrastThreshold = 0;  // Grey levels.
  float toleranceRatio = 0;     // 0.02 lets a corner be 7 degrees off.
  // Of a back, the shorter side over the longer. Without it (0) a back must lie nearly level.
  float aspectRatio = 0;
};

// One frame, ready for the side search.
struct ChequeSideSearch {
  SideScanPlan plan;
  DifferenceEdges edges;
  OutlineRules rules;
};

class CheckSide {
 public:
  void initialize(const Configuration& configuration, const std::wstring& section) {
    m_config.initialize(configuration, section);
  }

  // Each side in a fixed band of the frame, sampled every other step.
  std::optional<ChequeSideSearch> Init_BACK(const cv::Mat& frame) const;

  // The code line runs from `start` to `end`: to the right for directions 1 and 2, down for 3 and
  // 4. The corridors follow from it and from the size of the feature's kind of cheque.
  std::optional<ChequeSideSearch> Init_FRONT(const cv::Mat& frame,
                                             const DetectedReferenceFeature& codeLine,
                                             cv::Point start, cv::Point end) const;

  // Empty when a corridor or a side's search fails, and when not even the strongest lines make a
  // plausible cheque.
  static std::optional<DocumentOutline> detectCheckBoundaries(const ChequeSideSearch& search) {
    return findOutline(search.plan, search.edges, search.rules);
  }

 private:
  OutlineRules rulesFor(float aspect) const;

  CheckSideConfig m_config;
};

}  // namespace tavex::vel::machine_vision
