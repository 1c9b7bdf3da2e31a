/*
 * Guards access to the single stored result, which must be reset once before signedResult() can
 * hand it out for changes.
 */
#include "vel/machine_vision/detectors/single_result_detector.h"

#include <stdexcept>

namespace tavex::vel::machine_vision {

cv::Mat SingleResultDetector::getProcessedImage() const {
  throw std::runtime_error(std::string(m_className) + "::getProcessedImage not implemented");
}

DetectedDocument& SingleResultDetector::signedResult() {
  if (m_documents.empty()) {
    throw std::runtime_error(std::string(m_className) + " is not initialized");
  }
  // Signed on every access, because resetResult() may have put in a fresh document without the
  // name.
  m_documents.front().m_DetectorName = m_name;
  return m_documents.front();
}

DetectedDocumentBoundary blankBoundary() {
  DetectedDocumentBoundary boundary;
  boundary.m_Corners.resize(4);
  boundary.m_IsEdgeConfident.resize(4);
  return boundary;
}

}  // namespace tavex::vel::machine_vision
