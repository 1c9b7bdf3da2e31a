// Which engine kinds can be used, and the rewriting of a configuration so that each name whose
// engine cannot be used names one that can, where the rules allow.
//
// ABBYY and kind 3 are never available here; Tesseract only with a data path and the factory that
// Java hands over.
#pragma once

#include <memory>
#include <string>

#include "field_harvest/engines/ocr_configuration.h"

namespace tavex::field_harvest::ocr_engine::fallback {

class IOcrEngineAvailability : public virtual ICloneable {
 public:
  IOcrEngineAvailability* clone() const override = 0;
  virtual bool isAvailable(configuration::EngineKind kind,
                           const configuration::IOcrConfiguration& configuration,
                           bool allowTesseract) const = 0;
};

class OcrEngineAvailability : public IOcrEngineAvailability {
 public:
  OcrEngineAvailability* clone() const override { return new OcrEngineAvailability(*this); }
  // Reads the engine configuration first, whatever the kind.
  bool isAvailable(configuration::EngineKind kind,
                   const configuration::IOcrConfiguration& configuration,
                   bool allowTesseract) const override;
};

class IFallbackConfigurationConverter : public virtual ICloneable {
 public:
  IFallbackConfigurationConverter* clone() const override = 0;
  virtual std::unique_ptr<configuration::IOcrConfiguration> convert(
      const configuration::IOcrConfiguration& configuration, bool allowTesseract) const = 0;
};

class FallbackConfigurationConverter : public IFallbackConfigurationConverter {
 public:
  explicit FallbackConfigurationConverter(std::unique_ptr<IOcrEngineAvailability> availability)
      : m_availability(std::move(availability)) {}
  FallbackConfigurationConverter(const FallbackConfigurationConverter& other)
      : m_availability(cloned(other.m_availability)) {}
  FallbackConfigurationConverter& operator=(const FallbackConfigurationConverter&) = delete;

  FallbackConfigurationConverter* clone() const override {
    return new FallbackConfigurationConverter(*this);
  }

  // A converted copy. An unavailable variant with the fallback off throws std::runtime_error
  // ("Fallback is disabled and the engine is not available for: " + name); fields are converted
  // whatever the switch says. A name that cannot be converted stays, and the failure is logged.
  std::unique_ptr<configuration::IOcrConfiguration> convert(
      const configuration::IOcrConfiguration& configuration, bool allowTesseract) const override;

 private:
  std::unique_ptr<IOcrEngineAvailability> m_availability;
};

}  // namespace tavex::field_harvest::ocr_engine::fallback
