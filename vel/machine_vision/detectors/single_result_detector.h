// The base of the detectors that keep one result up to date and have no image to show.
#pragma once

#include <string_view>

#include "vel/machine_vision/detectors/document_detector.h"

namespace tavex::vel::machine_vision {

class SingleResultDetector : public DocumentDetector {
 public:
  std::wstring getName() const final { return std::wstring(m_name); }
  cv::Mat getProcessedImage() const final;
  // Empty until the detector is initialised.
  std::vector<DetectedDocument> Documents() const final { return m_documents; }

 protected:
  // Both texts must outlive the detector.
  SingleResultDetector(std::wstring_view name, const char* className)
      : m_name(name), m_className(className) {}

  void resetResult(DetectedDocument document = {}) { m_documents.assign(1, std::move(document)); }
  // The result, signed with the detector's name. Throws std::runtime_error until it was reset once.
  DetectedDocument& signedResult();

 private:
  std::wstring_view m_name;
  const char* m_className;
  std::vector<DetectedDocument> m_documents;
};

// NOT_FOUND, with four corners at (0, 0) and four flags that are not set.
DetectedDocumentBoundary blankBoundary();

}  // namespace tavex::vel::machine_vision
