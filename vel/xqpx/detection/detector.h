// The interface of every detector. A detector is configured once, then given images one at a
// time; its result stays readable until the next process(), reset() or its destruction. One
// thread at a time uses a detector.
//
// Each detector is a facade over a shared detail object, with a public configuration class, a
// static DETECTOR_NAME and (all but the multi-detector) a static Create() that returns a new one
// owned by the caller.
#pragma once

#include <string>

#include "vel/configuration/configuration.h"
#include "vel/xqpx/core/qpx_image.h"
#include "vel/xqpx/detection/document.h"

namespace tavex::vel::xqpx {

// The root of the library's components.
class QpxComponent {
 public:
  virtual ~QpxComponent() = 0;
};

inline QpxComponent::~QpxComponent() = default;

namespace detection {

class Detector : public QpxComponent {
 public:
  // Reads the detector's settings, whose keys all begin with `prefix`.
  virtual void configure(const configuration::Configuration& configuration,
                         const std::wstring& prefix) = 0;
  // Forgets what earlier frames left behind.
  virtual void reset() = 0;
  virtual void process(const QpxImage& image) = 0;
  // Empty where a detector makes none.
  virtual QpxImage getProcessedImage() const = 0;
  virtual const std::wstring& getName() const = 0;
  virtual const Document& getDocument() const = 0;
  virtual QpxImage getDebugImage() const { return QpxImage(); }
};

// The checks of a detail whose configuration must be valid and name its own detector, at the
// start of process().
void checkConfiguration(bool valid, const std::wstring& configuredType,
                        const std::wstring& detectorName);

}  // namespace detection
}  // namespace tavex::vel::xqpx
