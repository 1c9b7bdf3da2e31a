// The working part of the multi-detector: its detectors, built by name on the first image after
// each configuration, and the processor of its mode.
#pragma once

#include <memory>
#include <vector>

#include "vel/xqpx/detection/MultiDetector/multi_processor.h"

namespace tavex::vel::xqpx::detection::detail {

class MultiDetectorDetail {
 public:
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  void reset();
  // An empty image is ignored.
  void process(const QpxImage& image);
  // Before the first image: an empty image and a default document.
  QpxImage getProcessedImage() const;
  const Document& getDocument() const;

  MultiDetectorDetailConfig& config() { return m_config; }
  const Detectors& detectors() const { return m_detectors; }
  const MultiProcessor* processor() const { return m_processor.get(); }

 private:
  bool m_initialised = false;
  MultiDetectorDetailConfig m_config;
  Detectors m_detectors;
  std::shared_ptr<MultiProcessor> m_processor;
};

}  // namespace tavex::vel::xqpx::detection::detail
