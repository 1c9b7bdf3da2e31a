// Finds the machine-readable zone, its lines and their skew in the image of a cropped, roughly
// upright document. It reads no characters. For one thread at a time.
#pragma once

#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

#include "vel/mrz/Locator/geometry.h"
#include "vel/mrz/Locator/mrz_configuration.h"

namespace tavex::vel::mrz {

class MRZLocator {
 public:
  // As a resolution: take it that the document fills the image.
  static constexpr int kEstimateDpi = -1;

  MRZLocator() = default;
  // Copying and comparing concern the settings, not the last results.
  MRZLocator(const MRZLocator& other) : settings(other.settings) {}
  MRZLocator& operator=(const MRZLocator& other);
  bool operator==(const MRZLocator& other) const { return settings == other.settings; }

  void initialize(const configuration::Configuration& configuration, const std::wstring& prefix) {
    settings.load(configuration, prefix);
  }
  void setStandardSizeID(int id) { settings.StandardSizeID = id; }
  int getStandardSizeID() const { return settings.StandardSizeID; }
  static std::string getVersion() { return "3.5.0.934"; }

  // Forgets `lineRects`, which a search that finds nothing leaves as they were.
  void reset() { lineRects.clear(); }

  // Takes 8-bit gray, BGR or BGRA, and throws cv::Exception for any other type. The location is
  // empty when there is no zone, and also for an empty image, a custom size without lines or
  // extent, or a resolution below 56.25 dpi.
  MRZLocation locate(const cv::Mat& image, int imageDpi);

  // Adds a small margin on every side, within the image.
  static void PadRectangle(const cv::Mat& gray, RectangleM& rectangle);
  static cv::Rect convert2CVrect(const RectangleM& rectangle);

  MRZConfiguration settings;

  // Results of `locate`, in pixels and with their margins.
  std::vector<cv::Rect> lineRects;  // Top line first.
  cv::Rect zoneRect;                // All zero when nothing was found.
  cv::Rect leadBoxRect;
  int dpi = 0;  // Horizontal; as given or as estimated.
  bool useConfiguredSize = false;

 private:
  MRZLocation locateFromGray(const cv::Mat& gray);
  MRZLocation LegacyLocation(const cv::Mat& gray, float hDpi, float vDpi) const;
  bool IsValidMRZ(const cv::Mat& gray, const MRZLocation& location) const;
};

}  // namespace tavex::vel::mrz
