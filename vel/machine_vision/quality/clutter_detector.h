// Judges how busy a frame is by counting its long straight line segments. For one thread at a time.
// Failures are std::runtime_error.
#pragma once

#include "vel/machine_vision/quality/frame_analysis.h"

namespace tavex::vel::machine_vision {

struct ClutterDetectorConfiguration {
  int scaledSize = 512 * 512;         // The number of pixels of the small copy.
  int minimumLineSegmentLength = 50;  // Segments longer than this, in its pixels, are clutter.

  bool operator==(const ClutterDetectorConfiguration&) const = default;
};

class ClutterDetector : public FrameAnalyzer<ClutterDetectorConfiguration, std::vector<cv::Vec4f>> {
 public:
  // An absent key keeps its value.
  void configure(const Configuration& configuration, const std::wstring& prefix);

  // The number of long segments in an 8-bit BGR or BGRA frame.
  int detectClutter(const cv::Mat& frame);

  // Draws those segments, at their places in the small copy.
  void adornFrame(cv::Mat& image) const;
};

}  // namespace tavex::vel::machine_vision
