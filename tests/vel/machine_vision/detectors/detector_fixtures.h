// Frames with a document in a known place, and detectors as the sample configuration sets them up.
#pragma once

#include "jnx/qpxwrapper/qpx.h"
#include "tests/support/documents.h"
#include "tests/vel/machine_vision/fixtures.h"
#include "vel/machine_vision/detectors/document_detector_factory.h"

namespace tavex::vel::machine_vision {

using Boundary = DetectedDocumentBoundary;
using Feature = DetectedReferenceFeature;
using Flags = std::vector<bool>;

struct Shot {
  cv::Mat frame;
  Points corners;  // Clockwise from the frame's top left.
};

// The document at its own size in the middle of a BGRA frame, turned clockwise. The frame is turned
// by the nearest quarter too.
inline Shot shoot(const cv::Mat& document, float degrees, cv::Size size = kPreviewSize) {
  if (cvRound(degrees / 90) % 2 != 0) std::swap(size.width, size.height);
  const cv::RotatedRect place(cv::Point2f(size / 2), document.size(), degrees);
  const Points c = cornersOf(place);
  Shot shot = {{}, orderedCornersOf(place)};
  cv::cvtColor(test_support::photograph(document, size, {c[1], c[2], c[0], c[3]}).image, shot.frame,
               cv::COLOR_BGR2BGRA);
  return shot;
}

inline cv::Mat emptyDesk() { return {kPreviewSize, CV_8UC4, cv::Scalar::all(60)}; }

inline cv::Mat passportAt(double dpi) {
  return test_support::render_mrz_document(test_support::kPassportZone, dpi);
}

class SampleDetector {
 public:
  explicit SampleDetector(const std::wstring& section,
                          const Configuration& configuration = sampleConfiguration())
      : m_detector(DocumentDetectorFactory::getInstance().CreateDetector(
            configuration.getWStringValue(section + L".DetectorType"))) {
    static const int status = jnx::qpxwrapper::native::Qpx::initialize();
    EXPECT_GE(status, 0);
    m_detector->initialize(configuration, section);
  }

  DetectedDocument see(const cv::Mat& frame, const ReferenceFeatureConfig& switches = {}) {
    m_detector->processFrame(frame, switches);
    return m_detector->Documents().at(0);
  }

  DocumentDetector* operator->() { return m_detector.get(); }

 private:
  std::unique_ptr<DocumentDetector> m_detector;
};

// Left, top, right and bottom as they lie in the frame, whatever the detector's own order.
inline Flags confidentSidesOf(const Boundary& boundary) {
  Flags flags;
  for (size_t corner = 0; corner < 4; ++corner) {
    flags.push_back(boundary.isEdgeBeforeCornerConfident(corner));
  }
  return flags;
}

}  // namespace tavex::vel::machine_vision
