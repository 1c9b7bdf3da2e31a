#include "vel/machine_vision/tracking/document_cropper.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "vel/machine_vision/geometry/image_ops.h"
#include "vel/machine_vision/geometry/rotated_rectangles.h"
#include "vel/machine_vision/tracking/capture_guidance.h"

namespace tavex::vel::machine_vision {
namespace {

using jnx::qpxwrapper::native::Qpx;
using jnx::qpxwrapper::native::QpxImage;

constexpr char kCropOperations[] =
    "_DeviceType_2_Do90DegreeRotation_4_DoCropCorrection__DoScaleImageToDPI_500_"
    "DoSkewCorrectionPage";

void requireSuccess(int status) {
  if (status == 0) return;
  throw std::runtime_error("EQPX Process page status (" + std::to_string(status) + ") " +
                           Qpx::error(status));
}

cv::Mat processPage(const cv::Mat& image, const std::string& operations) {
  QpxImage source, result;
  std::string report;
  cv::Mat page;
  requireSuccess(
      source.fromMat(image, /*copy=*/false, /*packBinary=*/false, QpxImage::kDefaultDpi));
  requireSuccess(Qpx::processPage(source, operations, result, report));
  requireSuccess(result.toMat(page, /*clone=*/true));
  return page;
}

std::string coordinatesOf(cv::Point2f corner) {
  const cv::Point whole = truncated(corner);
  return std::to_string(whole.x) + ", " + std::to_string(whole.y);
}

}  // namespace

void DocumentCropper::initialize(const Configuration& configuration, const std::wstring& prefix) {
  m_detector.read(configuration, prefix);
  m_DocDimSmall = configuration.getFloatValue(prefix + L".DocDimSmall");
  m_DocDimLarge = configuration.getFloatValue(prefix + L".DocDimLarge");
  m_configuration = configuration;
  if (m_DocDimSmall > m_DocDimLarge) {
    throw std::runtime_error("DocumentCropper - Bad document dimensions");
  }
}

bool DocumentCropper::crop(cv::Mat& image) const {
  const std::vector<DetectedDocument> results = detect(image);
  if (results.size() != 1 ||
      results[0].m_Boundary.m_BoundaryType == DetectedDocumentBoundary::NOT_FOUND) {
    return false;
  }
  const CaptureGuidance guidance(TrackedDocument(results[0]), CaptureGuidance::BEST_RECTANGLE);
  const Corners corners = assignCorners(cornersOf(guidance.getDocumentRectangle()));
  image = processPage(image, getEqpxOps(corners));
  return true;
}

std::vector<DetectedDocument> DocumentCropper::detect(const cv::Mat& image) const {
  if (!m_configuration || m_detector.type.empty()) {
    throw std::runtime_error("DocumentCropper - Needs to be initialized");
  }
  // A new one for each image, since detectors take their frames for a sequence.
  const auto detector = DocumentDetectorFactory::getInstance().CreateDetector(m_detector.type);
  if (!detector) throw std::runtime_error("DocumentCropper - Failed to create detector");
  detector->initialize(*m_configuration, m_detector.section);
  detector->processFrame(image, {.RunRecognition = false});
  return detector->Documents();
}

DocumentCropper::Corners DocumentCropper::assignCorners(std::vector<cv::Point2f> corners) {
  if (corners.size() != 4) {
    throw std::runtime_error("Internal error (DocumentCropper::assignCorners)");
  }
  std::stable_sort(corners.begin(), corners.end(),
                   [](cv::Point2f a, cv::Point2f b) { return a.x < b.x; });
  for (const size_t upper : {0, 2}) {
    if (corners[upper].y >= corners[upper + 1].y) std::swap(corners[upper], corners[upper + 1]);
  }
  return {.topLeft = corners[0],
          .topRight = corners[2],
          .bottomLeft = corners[1],
          .bottomRight = corners[3]};
}

std::string DocumentCropper::getEqpxOps(const Corners& corners) const {
  std::string operations = kCropOperations;
  if (m_DocDimLarge > 0 && m_DocDimSmall > 0) {
    operations += "_DocDimLarge_" + toThreeDigitString(m_DocDimLarge);
    operations += "_DocDimSmall_" + toThreeDigitString(m_DocDimSmall);
  }
  return operations + "_ExternalCornersFront_ " + coordinatesOf(corners.topLeft) + ", " +
         coordinatesOf(corners.topRight) + ", " + coordinatesOf(corners.bottomLeft) + ", " +
         coordinatesOf(corners.bottomRight) + " ";
}

std::string DocumentCropper::toThreeDigitString(float value) {
  return jnx::utilities::Io::format(std::floor(value * 1000.0 + 0.5) / 1000, "%.3f");
}

}  // namespace tavex::vel::machine_vision
