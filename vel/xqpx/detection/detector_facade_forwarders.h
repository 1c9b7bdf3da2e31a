// The forwarders of a detector's facade to its detail. A detector's source includes this after its
// detail and instantiates `DetectorFacade` for it.
#pragma once

#include "vel/xqpx/detection/detector_facade.h"

namespace tavex::vel::xqpx::detection {

template <typename Detail>
DetectorFacade<Detail>::DetectorFacade() : m_detail(std::make_shared<Detail>()) {}

template <typename Detail>
DetectorFacade<Detail>::~DetectorFacade() = default;

template <typename Detail>
void DetectorFacade<Detail>::configure(const configuration::Configuration& configuration,
                                       const std::wstring& prefix) {
  m_detail->configure(configuration, prefix);
}

template <typename Detail>
void DetectorFacade<Detail>::reset() {
  m_detail->reset();
}

template <typename Detail>
void DetectorFacade<Detail>::process(const QpxImage& image) {
  m_detail->process(image);
}

template <typename Detail>
QpxImage DetectorFacade<Detail>::getProcessedImage() const {
  return m_detail->getProcessedImage();
}

template <typename Detail>
const Document& DetectorFacade<Detail>::getDocument() const {
  return m_detail->getDocument();
}

}  // namespace tavex::vel::xqpx::detection
