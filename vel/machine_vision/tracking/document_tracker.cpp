#include "vel/machine_vision/tracking/document_tracker.h"

#include <stdexcept>

#include "vel/machine_vision/geometry/rotated_rectangles.h"
#include "vel/machine_vision/tracking/steadiness.h"

namespace tavex::vel::machine_vision {
namespace {

using Boundary = DetectedDocumentBoundary;

bool stayedInPlace(const std::vector<cv::Point2f>& corners,
                   const std::vector<cv::Point2f>& previousCorners) {
  return isStableV2(toRotatedRect(corners), toRotatedRect(previousCorners));
}

bool isSteady(const DetectedDocument& current, const DetectedDocument& previous) {
  if (current.m_DetectorName != previous.m_DetectorName) return false;
  if (stayedInPlace(current.m_Boundary.m_Corners, previous.m_Boundary.m_Corners)) return true;
  // A side search may jump between edges while the printed feature shows that nothing has moved.
  const DetectedReferenceFeature& feature = current.m_ReferenceFeature;
  const DetectedReferenceFeature& previousFeature = previous.m_ReferenceFeature;
  return feature.isClassified() && feature.m_FeatureType == previousFeature.m_FeatureType &&
         stayedInPlace(feature.m_ProjectedCorners, previousFeature.m_ProjectedCorners);
}

// The detection with its flags and counters, given what stood in its place one frame earlier.
TrackedDocument stabilityCount(const DetectedDocument& detection, const TrackedDocument& previous) {
  TrackedDocument tracked(detection);
  const auto type = detection.m_Boundary.m_BoundaryType;
  const auto previousType = previous.m_Boundary.m_BoundaryType;
  if (type == Boundary::NOT_FOUND) return tracked;

  if (previousType == Boundary::NOT_FOUND) {
    tracked.m_IsComplete = type == Boundary::WHOLE_OBJECT;
    tracked.m_IsActive = tracked.m_IsComplete || type == Boundary::PARTIAL_OBJECT;
    return tracked;
  }
  tracked.m_IsActive = true;
  if (isSteady(detection, previous)) {
    tracked.m_IsComplete = type == Boundary::WHOLE_OBJECT || previousType == Boundary::WHOLE_OBJECT;
    tracked.m_ConsecutiveFramesStable = previous.m_ConsecutiveFramesStable + 1;
    tracked.m_ConsecutiveFramesClassified = previous.m_ConsecutiveFramesClassified + 1;
  }
  return tracked;
}

}  // namespace

void DocumentTrackerConfig::initialize(const Configuration& source, const std::wstring& prefix) {
  configuration = source;
  detector.read(configuration, prefix);
  FrameHistorySize = configuration.getIntValue(prefix + L".FrameHistorySize");
  MaxTrackedDocuments = configuration.getIntValue(prefix + L".MaxTrackedDocuments");
}

void DocumentTracker::initialize(const Configuration& configuration, const std::wstring& prefix) {
  m_Config.initialize(configuration, prefix);
  reset();
  startup();
}

void DocumentTracker::reset() {
  m_Detector.reset();
  m_CurrentFrame = 0;
  m_History.clear();
  m_Switches.resetDefaultValues(m_Config.detector.type);
}

void DocumentTracker::startup() {
  if (isStarted()) return;
  auto detector = DocumentDetectorFactory::getInstance().CreateDetector(m_Config.detector.type);
  detector->initialize(m_Config.configuration, m_Config.detector.section);
  if (m_Config.FrameHistorySize < 1 || m_Config.MaxTrackedDocuments < 0) {
    throw std::runtime_error("DocumentTracker - Bad history dimensions");
  }
  m_History.assign(m_Config.FrameHistorySize, Row(m_Config.MaxTrackedDocuments));
  m_Detector = std::move(detector);
}

void DocumentTracker::processFrame(const cv::Mat& frame) {
  if (!isStarted()) return;
  m_Detector->processFrame(frame, m_Switches);
  addToHistory(m_Detector->Documents());
}

void DocumentTracker::addToHistory(const std::vector<DetectedDocument>& results) {
  // In a history of one frame these are the same row: each entry is read before it is replaced.
  const Row& previous = Documents();
  Row& row = m_History[m_CurrentFrame];
  for (size_t i = 0; i < row.size(); ++i) {
    row[i] = i < results.size() ? stabilityCount(results[i], previous[i]) : TrackedDocument();
  }
  m_CurrentFrame = getNextFrame();
}

const DocumentTracker::Row& DocumentTracker::Documents() const {
  static const Row kNoDocuments;
  return m_History.empty() ? kNoDocuments : m_History[getPreviousFrame()];
}

// The ring's length is the history's own: a failed initialize may have changed the setting.
int DocumentTracker::getPreviousFrame() const {
  return (m_CurrentFrame > 0 ? m_CurrentFrame : static_cast<int>(m_History.size())) - 1;
}

int DocumentTracker::getNextFrame() const {
  return m_CurrentFrame + 1 < std::ssize(m_History) ? m_CurrentFrame + 1 : 0;
}

cv::Mat DocumentTracker::getProcessedImage() const {
  if (!isStarted()) throw std::runtime_error("DocumentTracker - Needs to be started");
  return m_Detector->getProcessedImage();
}

}  // namespace tavex::vel::machine_vision
