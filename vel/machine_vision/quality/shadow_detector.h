// Finds shadows: the large, simply shaped dark regions of an 8-bit BGR or BGRA frame. For one
// thread at a time. A frame without colour throws std::runtime_error.
#pragma once

#include "vel/machine_vision/quality/frame_analysis.h"

namespace tavex::vel::machine_vision {

struct ShadowDetectorConfiguration {
  int scaledSize = 0;                    // The number of pixels of the small copy.
  double minimumShadowAreaFraction = 0;  // The smallest region, as a share of that.

  bool operator==(const ShadowDetectorConfiguration&) const = default;
};

class ShadowDetector : public FrameAnalyzer<ShadowDetectorConfiguration, std::vector<Contour>> {
 public:
  // Both keys are required.
  void configure(const Configuration& configuration, const std::wstring& prefix);

  // The mean of each pixel's brightest channel.
  int averageLightness(const cv::Mat& frame) const;

  // The share of the frame that lies in shadow.
  double detectShadows(const cv::Mat& frame);
  // The same for a document, whose four corners run clockwise from the top left.
  double detectShadows(const cv::Mat& frame, const std::vector<cv::Point2f>& quadrilateral);

  // Of the last detection, in the pixels of the frame.
  const std::vector<Contour>& getShadowContours() const { return m_findings; }

  void adornFrame(cv::Mat& frame) const { highlightRegions(frame, m_findings); }

 private:
  double scaleFor(const cv::Mat& frame) const;
};

}  // namespace tavex::vel::machine_vision
