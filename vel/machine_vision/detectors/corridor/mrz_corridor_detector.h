// Finds a passport or identity card roughly by its machine-readable zone, and then exactly by a
// corridor search around that outline.
#pragma once

#include "vel/machine_vision/detectors/corridor/corridor_detector.h"

namespace tavex::vel::machine_vision {

struct MrzCorridorDetectorConfig {
  void initialize(const Configuration& source, const std::wstring& prefix);

  // A copy, into whose corridor section each frame writes the eight ratios. They must exist there
  // as floats.
  Configuration configuration;
  std::wstring corridorConfig;
  std::wstring mrzConfig;       // The MRZ document detector's section; else only its ".SideConfig".
  bool useMrzDetector = false;  // Otherwise the image engine finds the zone.
  float marginRatio = 0.08f;    // Of the outline's size, on either side of each of its sides.
};

// The corridors around an outline whose corners run clockwise from the top left.
PerSide<CorridorRatios> corridorsAround(const std::vector<cv::Point2f>& corners, float marginRatio,
                                        cv::Size frame);

// Reports a boundary alone, with the flags of the stage that found it. It keeps nothing from frame
// to frame and ignores the switches. Constructing one turns OpenCL off for the process.
class MrzCorridorDetector : public SingleResultDetector {
 public:
  static constexpr std::wstring_view DETECTOR_NAME_MRZ_CORRIDOR = L"MrzCorridorDetector";
  static std::string getVersion() { return SRDocumentDetector::getVersion(); }

  MrzCorridorDetector();

  void initialize(const Configuration& configuration, const std::wstring& prefix) override;
  void processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) override;

 private:
  DetectedDocumentBoundary detectWithEQPX(const cv::Mat& frame) const;
  DetectedDocumentBoundary detectWithMRZdetector(const cv::Mat& frame) const;
  void refineWithcorridor(const cv::Mat& frame, DetectedDocumentBoundary& boundary);

  MrzCorridorDetectorConfig m_config;
};

}  // namespace tavex::vel::machine_vision
