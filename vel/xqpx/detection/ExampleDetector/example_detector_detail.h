// The working part of the example detector and its full configuration.
#pragma once

#include <string>

#include "vel/xqpx/detection/ExampleDetector/example_detector.h"

namespace tavex::vel::xqpx::detection::detail {

struct ExampleDetectorDetailConfig {
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);

  // Must be odd, as cv::Sobel requires.
  int kernelSize = 3;  // of the Sobel derivatives
  int numberOfEdgeSegments = 100;
  std::wstring detectorType = L"ExampleDetector";
  ExampleDetectorConfig publicConfig;
};

class ExampleDetectorDetail {
 public:
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix) {
    m_config.configure(configuration, prefix);
  }
  // Nothing to clear: process() replaces m_document as a whole and carries nothing else from one
  // picture to the next.
  void reset() {}
  void process(const QpxImage& image);
  QpxImage getProcessedImage() const { return QpxImage(); }
  // The reference shows the latest result: the next process() overwrites it, and one that throws
  // before its final assignment leaves the previous document in place.
  const Document& getDocument() const { return m_document; }

  ExampleDetectorDetailConfig& config() { return m_config; }

 private:
  ExampleDetectorDetailConfig m_config;
  Document m_document;
};

}  // namespace tavex::vel::xqpx::detection::detail
