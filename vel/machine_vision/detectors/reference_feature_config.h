// The switches that tell a detector which of its steps to run on one frame.
#pragma once

#include <string_view>

namespace tavex::vel::machine_vision {

// The one detector name on which the switches' defaults depend.
inline constexpr std::wstring_view kMrzDocumentDetectorName = L"MRZDocumentDetector";

// Each detector says which of these it honours.
struct ReferenceFeatureConfig {
  bool RunDetection = true;
  bool RunLocalSearch = false;
  bool RunDirectionDetection = true;
  bool RunRecognition = true;
  bool RunEdgeDetection = false;
  bool RunBoundaryDetection = false;
  bool ReuseLastInformation = false;

  // The defaults above, except that a machine-readable zone is read only on request.
  void resetDefaultValues(std::wstring_view detectorName) {
    *this = {};
    RunRecognition = detectorName != kMrzDocumentDetectorName;
  }
};

}  // namespace tavex::vel::machine_vision
