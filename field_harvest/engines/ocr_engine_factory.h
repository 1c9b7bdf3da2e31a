// Makes a new, not yet initialised OCR engine of a kind. Here that is the image engine's, and
// Tesseract's once Java has handed over the bridge's factory.
#pragma once

#include <memory>
#include <string>

#include "field_harvest/engines/ocr_engine.h"

namespace tavex::field_harvest::ocr_engine {

class IOcrEngineFactory : public virtual ICloneable {
 public:
  IOcrEngineFactory* clone() const override = 0;
  virtual std::unique_ptr<IOcrEngine> create(const std::wstring& configurationName) const = 0;
  virtual std::unique_ptr<IOcrEngine> create(configuration::EngineKind kind) const = 0;
};

class OcrEngineFactory : public IOcrEngineFactory {
 public:
  OcrEngineFactory* clone() const override { return new OcrEngineFactory(*this); }
  // By the kind that the name begins with.
  std::unique_ptr<IOcrEngine> create(const std::wstring& configurationName) const override;
  // Kinds 2 and 3, and kind 4 without the bridge's factory, throw std::runtime_error; a kind of no
  // engine gives an empty pointer.
  std::unique_ptr<IOcrEngine> create(configuration::EngineKind kind) const override;
};

}  // namespace tavex::field_harvest::ocr_engine
