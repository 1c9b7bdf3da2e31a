// The facade that every detector is: a public class over a detail object, made with it and
// shared by it, to which configure(), reset(), process(), getProcessedImage() and getDocument()
// forward. The forwarders are defined in detector_facade_forwarders.h, which only a detector's
// own source includes, where its detail is complete.
#pragma once

#include <memory>
#include <string>

#include "vel/xqpx/detection/detector.h"

namespace tavex::vel::xqpx::detection {

template <typename Detail>
class DetectorFacade : public Detector {
 public:
  void configure(const configuration::Configuration& configuration,
                 const std::wstring& prefix) override;
  void reset() override;
  void process(const QpxImage& image) override;
  QpxImage getProcessedImage() const override;
  const Document& getDocument() const override;

 protected:
  DetectorFacade();
  ~DetectorFacade() override;

  std::shared_ptr<Detail> m_detail;
};

}  // namespace tavex::vel::xqpx::detection
