// The one interface through which the recogniser reaches each OCR engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "field_harvest/common/document.h"
#include "field_harvest/engines/ocr_configuration.h"
#include "field_harvest/interfaces/image.h"

namespace tavex::field_harvest::ocr_engine {

class IOcrEngine : public virtual ICloneable {
 public:
  IOcrEngine* clone() const override = 0;

  // Called before either recognition; a later call replaces the settings.
  virtual void initialize(const configuration::EngineConfiguration& configuration) = 0;
  // The text of the whole page, under the variant configuration name.
  virtual std::unique_ptr<document::IDocument> fullPageOcr(
      const image::IImage& image, const std::wstring& configurationName) = 0;
  // The fields that `regions` name; `knownFields` are the caller's fields with their rectangles.
  virtual std::unique_ptr<document::IDocument> regionalOcr(
      const image::IImage& image, const std::vector<OcrField>& knownFields,
      const std::vector<FieldRegion>& regions) = 0;
};

}  // namespace tavex::field_harvest::ocr_engine
