// Finds glare: the large regions among the brightest pixels of a frame. For one thread at a time.
#pragma once

#include "vel/machine_vision/quality/frame_analysis.h"

namespace tavex::vel::machine_vision {

struct GlareDetectorConfiguration {
  double intensityFraction = 0;         // The share of the pixels that counts as the brightest.
  int intensityThreshold = 0;           // Glare is brighter than this grey level.
  int numberOfTiles = 0;                // The small copy's shorter side, in pixels.
  double minimumGlareAreaFraction = 0;  // The smallest region, as a share of the frame.

  bool operator==(const GlareDetectorConfiguration&) const = default;
};

struct GlareRegions {
  std::vector<Contour> inFrame;
  std::vector<std::vector<cv::Point>> inSmallCopy;
  double scale = 0;  // From the frame to the small copy.
};

class GlareDetector : public FrameAnalyzer<GlareDetectorConfiguration, GlareRegions> {
 public:
  // Every key is required.
  void configure(const Configuration& configuration, const std::wstring& prefix);

  // The share of an 8-bit BGR or BGRA frame that glare covers. The calls below use its regions.
  double detectGlare(const cv::Mat& frame);

  const std::vector<Contour>& getGlareContours() const { return m_findings.inFrame; }

  // The share of a quadrilateral of the frame that glare covers; 0 for one without area.
  double getGlareFraction(const std::vector<cv::Point2f>& quadrilateral) const;

  // Halves every channel inside the regions.
  void removeGlare(cv::Mat& frame) const;

  void adornFrame(cv::Mat& frame) const { highlightRegions(frame, m_findings.inFrame); }
};

// The grey level above which `fraction` of the image's pixels lie, but at least `minimum`. Pixels
// at 255 are not counted, so that a burnt-out spot does not hide the halo around it.
int findGlareIntensity(const cv::Mat& gray, double fraction, int minimum, cv::Mat& histogram);

}  // namespace tavex::vel::machine_vision
