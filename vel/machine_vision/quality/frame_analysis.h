// What the glare, shadow and clutter detectors share. Each measures on a small copy of the frame.
#pragma once

#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::vel::machine_vision {

using configuration::Configuration;

using Contour = std::vector<cv::Point2f>;

// The base of a detector with `Settings` and the `Findings` of its last frame. Copies and
// comparisons concern the settings alone.
template <class Settings, class Findings>
class FrameAnalyzer {
 public:
  FrameAnalyzer() = default;
  FrameAnalyzer(const FrameAnalyzer& other) : m_settings(other.m_settings) {}
  FrameAnalyzer& operator=(const FrameAnalyzer& other) {
    m_settings = other.m_settings;
    return *this;
  }
  bool operator==(const FrameAnalyzer& other) const { return m_settings == other.m_settings; }

  static std::string getVersion() { return "3.5.0.934"; }

 protected:
  ~FrameAnalyzer() = default;

  Settings m_settings;
  Findings m_findings;
};

// Magenta, which few documents or desks have.
inline const cv::Scalar kFindingColor{255, 0, 255, 255};

// Throws std::runtime_error, in the name of `detector`, for fewer than three channels.
void requireColor(const cv::Mat& frame, const std::string& detector);

// The factor that brings the frame to about `pixelCount` pixels.
double scaleToPixelCount(const cv::Mat& frame, int pixelCount);

cv::Mat scaled(const cv::Mat& image, double scale);

// A contour of the scaled image, in the pixels of the frame.
Contour unscaled(const std::vector<cv::Point>& contour, double scale);

// Tints the regions in kFindingColor.
void highlightRegions(cv::Mat& frame, const std::vector<Contour>& regions);

}  // namespace tavex::vel::machine_vision
