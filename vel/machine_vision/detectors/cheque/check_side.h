// Finds the four sides of a cheque: of a front around its code line, of a back anywhere.
#pragma once

#include "vel/machine_vision/detectors/document_detector.h"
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

// Both searches are empty for a frame without colour, and for one without an outline.
class CheckSide {
 public:
  void initialize(const Configuration& configuration, const std::wstring& section) {
    m_config.initialize(configuration, section);
  }

  std::optional<DocumentOutline> searchBack(const cv::Mat& frame) const;

  // The code line runs from `start` to the right or down to `end`, as the feature's direction says,
  // and less than 30 degrees off.
  std::optional<DocumentOutline> searchFront(const cv::Mat& frame,
                                             const DetectedReferenceFeature& codeLine,
                                             cv::Point start, cv::Point end) const;

 private:
  OutlineRules rulesFor(float aspect) const;

  CheckSideConfig m_config;
};

}  // namespace tavex::vel::machine_vision
