/*
 * Finds the outline of a cheque in video or still frames, from its front or its back. The front
 * detector first looks for the code line and starts the search for the sides from its two ends;
 * the back detector has only the frame to go by. The combined detector tries the front if it is
 * expected, turns to the back when no code line is classified, and records which one supplies the
 * result. Results and the code line record live on between frames, so a frame that finds nothing
 * may leave earlier values in place. initialize must run before the first frame.
 */
#include "vel/machine_vision/detectors/cheque/check_detector.h"

#include <stdexcept>

#include "vel/machine_vision/detectors/cheque/code_line_feature.h"
#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::vel::machine_vision {
namespace {

using Boundary = DetectedDocumentBoundary;
using jnx::qpxwrapper::native::Qpx;
using jnx::qpxwrapper::native::QpxImage;

// The share of the fourth side that must lie on edges for three confident sides to make a whole.
constexpr float kMinSideScore = 0.4f;

// A whole cheque needs a good shape and either four confident sides, or three with a share of at
// least 0.4 on all four. With three confident sides, a fourth at 0.45 gives WHOLE_OBJECT and one
// at 0.3 only PARTIAL_OBJECT. Without a confident side the type stays as toBoundary set it.
Boundary boundaryOf(const std::optional<DocumentOutline>& outline) {
  if (!outline) return blankBoundary();
  const int confident = outline->confidentCount();
  const bool isWeakestSupported = std::ranges::all_of(
      kAllSides, [&](Side side) { return outline->support[side].share >= kMinSideScore; });

  Boundary boundary = outline->toBoundary();
  if (outline->isWellShaped && (confident == 4 || (confident == 3 && isWeakestSupported))) {
    boundary.m_BoundaryType = Boundary::WHOLE_OBJECT;
  } else if (confident > 0) {
    boundary.m_BoundaryType = Boundary::PARTIAL_OBJECT;
  }
  return boundary;
}

}  // namespace

void CheckFaceDetector::initialize(const Configuration& configuration, const std::wstring& prefix) {
  m_sideSearch.initialize(configuration, configuration.getWStringValue(prefix + L".SideConfig"));
  DetectedDocument blank;
  blank.m_Boundary = blankBoundary();
  // Later frames may keep the last result, so a blank one has to be there first.
  resetResult(blank);
}

void CheckFrontDetector::processFrame(const cv::Mat& frame,
                                      const ReferenceFeatureConfig& switches) {
  DetectedDocument& result = signedResult();
  // A reference into the result, so the test below sees what getMicrInfo has just written. When
  // detection is off, it still shows the code line of an earlier frame, and the sides are searched
  // from that.
  const DetectedReferenceFeature& codeLine = result.m_ReferenceFeature;
  if (switches.RunDetection) getMicrInfo(frame, switches, result.m_ReferenceFeature);

  // Unless the last information is to serve, a frame without a cheque shows none.
  DetectedDocumentBoundary& boundary = result.m_Boundary;
  const bool keepsLast = !switches.RunDetection || switches.ReuseLastInformation;
  const std::optional<ChequeSideSearch> search =
      codeLine.isClassified()
          ? sideSearch().Init_FRONT(frame, codeLine,
                                    truncated(cv::Point2d(m_record->start_x, m_record->start_y)),
                                    truncated(cv::Point2d(m_record->end_x, m_record->end_y)))
          : std::nullopt;
  if (!search) {
    if (!keepsLast) boundary = blankBoundary();
    return;
  }
  const std::optional<DocumentOutline> outline = CheckSide::detectCheckBoundaries(*search);
  // boundaryOf makes a blank boundary of a missing outline, so the other branch is left with one
  // case: the last boundary is to be kept, and only its type changes.
  if (outline || !keepsLast) {
    boundary = boundaryOf(outline);
  } else {
    boundary.m_BoundaryType = Boundary::NOT_FOUND;
  }
}

void CheckFrontDetector::getMicrInfo(const cv::Mat& frame, const ReferenceFeatureConfig& switches,
                                     DetectedReferenceFeature& feature) {
  QpxImage image;
  if (const int status = image.fromMat(frame, false, false, QpxImage::kDefaultDpi); status < 0) {
    throw std::runtime_error("Image load error (QpxImage::fromMat " + std::to_string(status));
  }

  check_info_type& record = *m_record;
  // Copied before the fields below change, because findMicrLine works on the record itself.
  const check_info_type last = record;
  // For a local search the record goes in with the findings of the last frame; otherwise they are
  // reset first.
  if (!switches.RunLocalSearch) {
    record.found = 0;
    feature.m_DPI = 0;
  }
  // These switches are set again for each search, since a restored record brings back those of an
  // earlier frame.
  record.find_orientation = switches.RunDirectionDetection;
  record.search_both_directions = 1;
  record.find_band_sides = record.read_text = switches.RunRecognition;
  record.find_check_sides = switches.RunEdgeDetection;
  record.is_front = 1;

  const bool failed = Qpx::findMicrLine(image, &record) < 0;
  // Restores the whole record, positions included. After a plain miss the feature is then filled
  // from the last line again; after a failed call it is marked NOT_FOUND although the record is
  // restored.
  if ((failed || record.found == 0) && switches.ReuseLastInformation) record = last;
  if (failed) {
    feature.m_FeatureType = DetectedReferenceFeature::NOT_FOUND;
  } else {
    getInfoFromMicr(record, switches.RunRecognition, feature);
  }
}

void CheckBackDetector::processFrame(const cv::Mat& frame, const ReferenceFeatureConfig&) {
  DetectedDocument& result = signedResult();
  // A frame without colour leaves the last boundary; one without an outline marks it NOT_FOUND.
  const std::optional<ChequeSideSearch> search = sideSearch().Init_BACK(frame);
  if (!search) return;
  std::optional<DocumentOutline> outline = CheckSide::detectCheckBoundaries(*search);
  if (!outline) {
    // Only the type changes; the rest of the boundary is still that of the last frame.
    result.m_Boundary.m_BoundaryType = Boundary::NOT_FOUND;
    return;
  }
  // Without a code line, only the shape tells a cheque from other straight edges.
  if (!outline->isWellShaped) outline->confident = {};
  // With its confident sides cleared, an ill-shaped outline cannot become PARTIAL_OBJECT, for
  // which boundaryOf asks just one such side.
  result.m_Boundary = boundaryOf(outline);
}

void CheckDetector::initialize(const Configuration& configuration, const std::wstring& prefix) {
  m_isFrontExpected = configuration.getBoolValue(prefix + L".IsFrontExpected");
  // The key holds the prefix of another group of settings: if its value is "A", the front detector
  // reads "A.SideConfig".
  m_front.initialize(configuration, configuration.getWStringValue(prefix + L".FrontConfig"));
  m_back.initialize(configuration, configuration.getWStringValue(prefix + L".BackConfig"));
}

void CheckDetector::processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) {
  if (m_isFrontExpected) {
    m_front.processFrame(frame, switches);
    // The code line alone decides: once it is classified the back is not tried, even if no
    // boundary was found.
    if (m_front.Documents().front().m_ReferenceFeature.isClassified()) {
      m_outcome = Outcome::kFront;
      return;
    }
  }
  m_back.processFrame(frame, switches);
  m_outcome = m_isFrontExpected ? Outcome::kFrontMissed : Outcome::kBack;
}

cv::Mat CheckDetector::getProcessedImage() const {
  // After a missed front, source() is the back detector, but its image is withheld and an empty
  // one returned.
  return m_outcome == Outcome::kFrontMissed ? cv::Mat() : source().getProcessedImage();
}

const DocumentDetector& CheckDetector::source() const {
  if (m_outcome == Outcome::kFront) return m_front;
  return m_back;
}

}  // namespace tavex::vel::machine_vision
