/*
 * Runs the image engine on a frame and turns its answer into the result document and the processed
 * image. configure() must come first: it loads the settings and calls reset(), which gives the
 * document the four-entry lists that loadDocument() later writes by index. process() checks the
 * settings, keeps the frame and searches it; a find fills the document, and a miss goes back to
 * reset(). getProcessedImage() then works from the kept frame, the engine's record and the
 * corners, so these three must belong to the same frame.
 */
#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"

#include <algorithm>
#include <sstream>

#include "vel/xqpx/core/error.h"
#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using EngineImage = jnx::qpxwrapper::native::QpxImage;
using jnx::qpxwrapper::native::Qpx;

// The engine gets the caller's pixels at this nominal resolution.
constexpr int kEngineDpi = 100;
constexpr int kReportBytes = 262144;
constexpr int kCornerCount = 4;

// Both the zone search and the page cut go through this conversion, so that corners found in the
// one are valid pixel positions in the other.
EngineImage engineImageOf(const cv::Mat& mat) {
  EngineImage image;
  image.fromMat(mat, false, false, kEngineDpi);
  return image;
}

}  // namespace

std::string passportPageOperations(const mrz_info_type& info, int dpi) {
  // The record's numbers in the stream's default notation, six significant digits.
  std::ostringstream text;
  const tetragon_type& page = info.document;
  // The corners are written row by row, bottom left before bottom right, unlike the clockwise
  // order of the document's boundary.
  text << "_DeviceType_2__Do90DegreeRotation_4_DoCropCorrection__DoScaleImageToDPI_" << dpi
       << "_DoSkewCorrectionPage__DocDimLarge_" << info.document_width << "_DocDimSmall_"
       << info.document_height << "_ExternalCornersFront_" << page.top_left.x << ','
       << page.top_left.y << ',' << page.top_right.x << ',' << page.top_right.y << ','
       << page.bottom_left.x << ',' << page.bottom_left.y << ',' << page.bottom_right.x << ','
       << page.bottom_right.y;
  return text.str();
}

void MrzDetectorDetail::configure(const configuration::Configuration& configuration,
                                  const std::wstring& prefix) {
  config.configure(configuration, prefix);
  reset();
}

void MrzDetectorDetail::reset() {
  image = QpxImage();
  debugImage = QpxImage();
  document = Document();
  document.name = MrzDetector::DETECTOR_NAME;
  document.boundary.corners.assign(kCornerCount, cv::Point2f(0, 0));
  document.boundary.confidences.assign(kCornerCount, 0.0f);
  document.landmark.corners.assign(kCornerCount, cv::Point2f(0, 0));
  document.landmark.projectedCorners.assign(kCornerCount, cv::Point2f(0, 0));
  orientation.code = MrzOrientation::kUnknown;
  estimatedDpi = 0;
  intermediateImage = cv::Mat();
  // These are copies, so layouts that the caller changes after configure() arrive here only with
  // the next reset().
  mrzLines = config.detector.MRZLines;
  mrzCharacters = config.detector.MRZCharacters;
  // With no layouts the minimum stays above the maximum, a range that holds no count. Layouts of
  // 30 and 44 characters give 30 and 44, while a count of -1 would become the largest 64-bit
  // value.
  minCharacters = UINT64_MAX;
  maxCharacters = 0;
  for (int count : mrzCharacters) {
    // Taken as unsigned after sign extension, as the layouts always have been.
    const auto value = static_cast<uint64_t>(static_cast<int64_t>(count));
    minCharacters = std::min(minCharacters, value);
    maxCharacters = std::max(maxCharacters, value);
  }
}

void MrzDetectorDetail::process(const QpxImage& input) {
  if (!config.detector.IsValid()) {
    core::error(core::kErrorConfiguration,
                "Configuration is invalid (all dynamic parameters must be set/valid)", "process",
                __FILE__, __LINE__);
  }
  if (config.DetectorType != MrzDetector::DETECTOR_NAME) {
    core::error(core::kErrorConfiguration, "Configuration is invalid (incorrect detector type)",
                "process", __FILE__, __LINE__);
  }
  image = input;
  // A miss also drops the kept frame, which is why getProcessedImage() then returns an empty
  // image.
  if (!detect(image.detail().mat)) reset();
}

bool MrzDetectorDetail::detect(const cv::Mat& mat) {
  return !mat.empty() && processMrzWithEQPX(mat);
}

bool MrzDetectorDetail::processMrzWithEQPX(const cv::Mat& mat) {
  // Each search gets a fresh record, so that no find of an earlier frame can show through. It is
  // kept for getProcessedImage(), which takes the document's corners and size from it.
  auto info = std::make_shared<mrz_info_type>();
  info->detect_orientation = 1;
  info->reserved1 = 0;
  info->read_characters = 1;
  info->read_mrz = 1;
  info->find_document = 1;
  mrzInfo = info;
  const int status = Qpx::findMrzLine(engineImageOf(mat), info.get());
  // An engine never started would read as "no zone" on every frame.
  if (status == VEQPX_NOT_INITIALIZED) {
    core::error(core::kErrorInconsistent, Qpx::error(status), "processMrzWithEQPX", __FILE__,
                __LINE__);
  }
  if (info->document_found == 0) return false;
  const tetragon_type& page = info->document;
  const std::vector<cv::Point2f> corners = {
      {static_cast<float>(page.top_left.x), static_cast<float>(page.top_left.y)},
      {static_cast<float>(page.top_right.x), static_cast<float>(page.top_right.y)},
      {static_cast<float>(page.bottom_right.x), static_cast<float>(page.bottom_right.y)},
      {static_cast<float>(page.bottom_left.x), static_cast<float>(page.bottom_left.y)}};
  // Each edge counts as 1, so the document's confidence is 0.25 * 4 = 1; at 0 getProcessedImage()
  // would treat it as not found. The empty rectangle puts the landmark's corners at (0, 0).
  loadDocument(mat.size(), corners, false, {1, 1, 1, 1}, cv::Rect(), corners, corners);
  return true;
}

void MrzDetectorDetail::loadDocument(cv::Size, const std::vector<cv::Point2f>& corners, bool,
                                     const std::vector<float>& confidences, cv::Rect roi,
                                     const std::vector<cv::Point2f>&,
                                     const std::vector<cv::Point2f>& projectedCorners) {
  document.confidence = 0.25f * (confidences[0] + confidences[1] + confidences[2] + confidences[3]);
  document.boundary.corners = corners;
  // The given confidences are those of the upright document's edges from its top left.
  int first = -1;
  // The entry of confidences that belongs to corner 0; the others follow round the document. With
  // the orientation down it is 2, so corners 0 to 3 get entries 2, 3, 0 and 1. When none of the
  // four directions holds it stays -1, and the boundary keeps the confidences it had.
  if (orientation.IsUp()) first = 0;
  if (orientation.IsDown()) first = 2;
  if (orientation.IsLeft()) first = 1;
  if (orientation.IsRight()) first = 3;
  if (first >= 0) {
    for (int i = 0; i < kCornerCount; ++i) {
      document.boundary.confidences[i] = confidences[(first + i) % kCornerCount];
    }
  }
  document.landmark.type = DocumentLandmark::MRZ;
  const float x = static_cast<float>(roi.x), y = static_cast<float>(roi.y);
  const float right = static_cast<float>(roi.x + roi.width);
  const float bottom = static_cast<float>(roi.y + roi.height);
  document.landmark.corners = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
  document.landmark.projectedCorners = projectedCorners;
}

QpxImage MrzDetectorDetail::getProcessedImage() const {
  if (document.confidence == 0 || document.name.empty() ||
      document.landmark.type == DocumentLandmark::NOT_FOUND) {
    return image;
  }
  QpxImage processed;
  const cv::Mat& mat = image.detail().mat;
  if (config.detector.VideoMode) {
    // Needs only the frame and the corners; no resolution is set on this result.
    processed.detail().mat = cropToRectangle(mat, document.boundary.corners);
  } else if (mrzInfo->document_found == 1) {
    EngineImage source = engineImageOf(mat);
    EngineImage page;
    std::string report;
    const int status =
        Qpx::processPage(source, passportPageOperations(*mrzInfo, config.detector.DesiredDPI), page,
                         report, kReportBytes);
    // A busy engine would hand out an empty page for a document that was found.
    if (status < 0) {
      core::error(core::kErrorInconsistent, Qpx::error(status), "getProcessedImage", __FILE__,
                  __LINE__);
    }
    page.toMat(processed.detail().mat, true);
    processed.xDpi(config.detector.DesiredDPI);
    processed.yDpi(config.detector.DesiredDPI);
  }
  return processed;
}

QpxImage MrzDetectorDetail::getIntermediateImage() const {
  QpxImage intermediate;
  // Copying a cv::Mat copies only its header, so the returned image shares its pixels with the
  // member.
  intermediate.detail().mat = intermediateImage;
  intermediate.xDpi(estimatedDpi);
  intermediate.yDpi(estimatedDpi);
  return intermediate;
}

}  // namespace tavex::vel::xqpx::detection::detail
