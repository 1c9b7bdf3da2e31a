// Crops a still image to the document in it: a detector finds the corners, and the image engine,
// which must have been started, cuts, straightens, turns and rescales the page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vel/machine_vision/detectors/document_detector_factory.h"

namespace tavex::vel::machine_vision {

// For one thread at a time. Failures are std::runtime_error.
class DocumentCropper {
 public:
  struct Corners {
    cv::Point2f topLeft, topRight, bottomLeft, bottomRight;
  };

  DocumentCropper() = default;
  DocumentCropper(const DocumentCropper&) = delete;
  DocumentCropper& operator=(const DocumentCropper&) = delete;

  // Every key is required. Dimensions in the wrong order throw, but stay in force.
  void initialize(const Configuration& configuration, const std::wstring& prefix);

  // Replaces an 8-bit BGR image by the page and returns true if it shows exactly one document.
  // Otherwise, and after a failure, the image is unchanged.
  bool crop(cv::Mat& image) const;

  // Of exactly four corners, the two with the smaller x are the left ones.
  static Corners assignCorners(std::vector<cv::Point2f> corners);

  // The operations string that makes the engine crop to these corners.
  std::string getEqpxOps(const Corners& corners) const;

  // With exactly three decimals; a half rounds up.
  static std::string toThreeDigitString(float value);

 private:
  std::vector<DetectedDocument> detect(const cv::Mat& image) const;

  std::optional<Configuration> m_configuration;
  DetectorChoice m_detector;
  // The document's sides in inches; not positive when unknown.
  float m_DocDimSmall = -1;
  float m_DocDimLarge = -1;
};

}  // namespace tavex::vel::machine_vision
