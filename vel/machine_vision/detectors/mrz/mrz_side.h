// Finds the sides of a passport or identity card around its machine-readable zone.
#pragma once

#include "vel/machine_vision/detectors/mrz/straight_view.h"
#include "vel/machine_vision/detectors/outline/outline_search.h"

namespace tavex::vel::machine_vision {

// The middles of a text line's left and right ends, in the straight image.
struct LineEnds {
  cv::Point2d start;
  cv::Point2d end;
};

// Puts the starts, and apart from them the ends, in order from the top down.
std::vector<LineEnds> inOrder(std::vector<LineEnds> lines);

struct MRZSideConfig {
  // Every key is required.
  void initialize(const Configuration& configuration, const std::wstring& prefix);

  int ContrastThreshold = 50;
  float ToleranceRatio = 0.02f;  // 0.02 lets a corner be 7 degrees off.
  SupportThresholds support = {0.8f, 0.8f, 1.5f};
};

class MRZSide {
 public:
  struct Mode {
    // A data page's top is often out of view or in the fold, so it follows from the other sides.
    bool noTop = true;
    bool fullScale = true;    // Sample the image itself, not a reduced copy.
    bool debugImage = false;  // Replace the caller's image by the edges of the left side.
  };

  MRZSide() = default;
  explicit MRZSide(Mode mode) : m_mode(mode) {}

  void initialize(const Configuration& configuration, const std::wstring& prefix) {
    m_config.initialize(configuration, prefix);
  }

  // `lines` come from the top down. Empty without an outline, for an image without colour, and when
  // the first line does not run to the right within 30 degrees.
  std::optional<DocumentOutline> analyze(cv::Mat& straightImage, int dpi,
                                         const std::vector<LineEnds>& lines) const;

 private:
  SideScanPlan planFor(cv::Size image, int dpi, const std::vector<LineEnds>& lines) const;
  // The step that edges exceed, two thirds of the configured threshold.
  int edgeContrast() const { return m_config.ContrastThreshold * 20 / 30; }

  MRZSideConfig m_config;
  Mode m_mode;
};

// The outline in the frame, with the flags left, top, right, bottom of the straight image, and the
// type still NOT_FOUND. Empty without a confident side.
std::optional<DetectedDocumentBoundary> findBoundaryAroundZone(const MRZSide& search,
                                                               const cv::Mat& frame,
                                                               const StraightView& view, int dpi,
                                                               const std::vector<LineEnds>& lines);

}  // namespace tavex::vel::machine_vision
