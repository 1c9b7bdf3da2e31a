// The interface through which the tracker and the cropper drive every document detector.
#pragma once

#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

#include "vel/configuration/configuration.h"
#include "vel/machine_vision/detectors/detected_document.h"
#include "vel/machine_vision/detectors/reference_feature_config.h"

namespace tavex::vel::machine_vision {

using configuration::Configuration;

// A detector keeps state from frame to frame: it is for one thread at a time, and is not copied.
class DocumentDetector {
 public:
  DocumentDetector() = default;
  DocumentDetector(const DocumentDetector&) = delete;
  DocumentDetector& operator=(const DocumentDetector&) = delete;
  virtual ~DocumentDetector() = default;

  // Its name in the factory.
  virtual std::wstring getName() const = 0;

  // Reads the settings of the section `prefix`. Comes before the first frame.
  virtual void initialize(const Configuration& configuration, const std::wstring& prefix) = 0;

  // Analyses an 8-bit BGR or BGRA frame and keeps the results.
  virtual void processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) = 0;

  // The working image of the last frame. A detector that has none throws std::runtime_error.
  virtual cv::Mat getProcessedImage() const = 0;

  // The results of the last frame.
  virtual std::vector<DetectedDocument> Documents() const = 0;
};

}  // namespace tavex::vel::machine_vision
