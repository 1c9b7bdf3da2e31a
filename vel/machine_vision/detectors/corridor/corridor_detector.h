// Finds a document whose sides lie, nearly level or upright, in four known bands of the frame.
#pragma once

#include "vel/machine_vision/detectors/outline/outline_search.h"
#include "vel/machine_vision/detectors/single_result_detector.h"

namespace tavex::vel::machine_vision {

// A band between two shares of the frame's width (left, right) or height (top, bottom).
struct CorridorRatios {
  float start = 0;
  float end = 0;
};

struct CorridorKeys {
  const wchar_t* start;
  const wchar_t* end;
};

inline constexpr PerSide<CorridorKeys> kCorridorKeys = {{L".LeftStartRatio", L".LeftEndRatio"},
                                                        {L".RightStartRatio", L".RightEndRatio"},
                                                        {L".TopStartRatio", L".TopEndRatio"},
                                                        {L".BottomStartRatio", L".BottomEndRatio"}};

struct SRDocumentDetectorConfiguration : SupportThresholds {
  SRDocumentDetectorConfiguration() : SupportThresholds{0.65f, 0.65f, 2.6f} {}

  // An absent key leaves its value as it is.
  void initialize(const Configuration& configuration, const std::wstring& prefix);

  PerSide<CorridorRatios> corridors = {{0, 0.5f}, {0.5f, 0.99f}, {0, 0.5f}, {0.5f, 0.99f}};
  int DownscaleSize = 76800;       // About how many cells the grid has.
  double MaxRotationAngles = 3.5;  // Degrees either way.
  float AspectRatio = -1;          // The shorter side over the longer; any unless positive.
  float MaxShapeError = 0.1f;      // A share of that ratio.
  bool UseAbsoluteRanking = true;  // Prefers long supported sides to wholly supported ones.

  bool UseFeatureB = true;  // Edges from gradients, not from differences.
  float ContrastThreshold = 13;
  double OrientationThreshold = 0.268;  // The tangent of the angle by which an edge may be off.

  // Differences in the frame itself take the colour factors, those in a reduced copy the grey ones.
  bool UseFullScaleImage = true;
  float MaxColorContrastFactor = 1.5f;
  float MaxGreyContrastFactor = 1.5f;
  float PixelColorConstrastFactor = 1;
  float PixelGreyConstrastFactor = 1;
};

// Whole with three confident sides, partial with one.
DetectedDocumentBoundary::DetectedBoundaryType boundaryTypeOf(const std::vector<bool>& edgeFlags);

// Its flags are left, right, top, bottom. A frame without an outline has no corners and no flags.
// It ignores the switches. Constructing one turns OpenCL off for the process.
class SRDocumentDetector : public SingleResultDetector {
 public:
  static constexpr std::wstring_view DETECTOR_NAME_CORRIDOR = L"CorridorDetector";
  static std::string getVersion() { return "3.5.0.934"; }

  SRDocumentDetector();

  void initialize(const Configuration& configuration, const std::wstring& prefix) override;
  void processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) override;

 private:
  SideScanPlan planFor(cv::Size frame) const;
  EdgeMarker edgeMarkerFor(const cv::Mat& frame, const SideScanPlan& plan) const;
  std::optional<DocumentOutline> detect(const cv::Mat& frame) const;

  SRDocumentDetectorConfiguration m_config;
};

}  // namespace tavex::vel::machine_vision
