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

  // Tuning; lengths in inches.
  static constexpr int linesTD1 = kTd1LineCount;
  static constexpr int linesTD2TD3 = kTd2Td3LineCount;
  // The band at the bottom in which three lines, or any other number, are sought.
  static constexpr float bandHeightTD1 = 0.85f;
  static constexpr float bandHeightTD2TD3 = 1.25f;
  // The share of the width in which the rows and the left edge are sought.
  static constexpr float searchWidthShare = 0.33f;
  static constexpr float columnWindow = 0.2f;  // Row segments, and column smoothing.
  static constexpr float rowSmoothWindow = 1.0f / 12;
  // The stride of the row walk and the width of its strips; the right edge is sought in three.
  static constexpr float walkStep = 0.5f;
  static constexpr float rowEdgeWindow = 2.0f / 15;  // Above and below an edge being refined.
  static constexpr float leadBoxWidth = 0.6f;        // Where the contrast is measured.
  static constexpr float padX = 0.05f;               // The margins of the results.
  static constexpr float padY = 1.0f / 24;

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
  // The same on one 8-bit channel, at the resolution `dpi`.
  MRZLocation locateFromGray(const cv::Mat& gray);
  // The searches and checks at these resolutions; `size` gives the number of lines unless the
  // settings describe the size.
  MRZLocation LegacyLocation(StandardSize size, const cv::Mat& gray, float hDpi, float vDpi) const;

  // Clears the location unless its lines lie inside the image and its lead box has the least
  // contrast, as far as the flags ask.
  bool IsValidMRZ(const cv::Mat& gray, MRZLocation& location, bool checkRows, bool checkColumns,
                  bool checkContrast) const;
  // Sets every measure to 0 pixels. Resolutions, angles and the number of lines stay.
  static void InvalidateMRZLocation(MRZLocation& location);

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
};

}  // namespace tavex::vel::mrz
