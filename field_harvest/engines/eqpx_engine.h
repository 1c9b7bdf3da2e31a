// Text recognition by the image engine itself: an operations string per phase, run on the page,
// and the interchange XML of the result read back into a document.
//
// Phase 1 finds the text of the whole page with the find string as configured; phase 2 reads a
// template's fields with the recognise string adapted to the known and requested fields.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "field_harvest/engines/ocr_engine.h"

namespace tavex::field_harvest::ocr_engine::eqpx {

// One run of the image engine with one operations string.
class IInternalEqpxEngine : public virtual ICloneable {
 public:
  IInternalEqpxEngine* clone() const override = 0;
  // `phase` 1 names the dumps "phase1", any other "phase2".
  virtual std::unique_ptr<document::IDocument> process(const image::IImage& image,
                                                       const std::wstring& operations,
                                                       int phase) = 0;
};

class InternalEqpxEngine : public IInternalEqpxEngine {
 public:
  InternalEqpxEngine* clone() const override { return new InternalEqpxEngine(*this); }
  std::unique_ptr<document::IDocument> process(const image::IImage& image,
                                               const std::wstring& operations, int phase) override;
};

class EqpxEngine : public IOcrEngine {
 public:
  explicit EqpxEngine(std::unique_ptr<IInternalEqpxEngine> internalEngine)
      : m_internalEngine(std::move(internalEngine)) {}
  EqpxEngine(const EqpxEngine& other);
  EqpxEngine& operator=(const EqpxEngine&) = delete;

  EqpxEngine* clone() const override { return new EqpxEngine(*this); }

  void initialize(const configuration::EngineConfiguration& configuration) override;
  // Throws std::runtime_error("QPX findText op string is empty") without a phase-1 string.
  std::unique_ptr<document::IDocument> fullPageOcr(const image::IImage& image,
                                                   const std::wstring& configurationName) override;
  // Throws std::runtime_error("QPX recognizeText op string is empty") without a phase-2 string.
  std::unique_ptr<document::IDocument> regionalOcr(
      const image::IImage& image, const std::vector<OcrField>& knownFields,
      const std::vector<FieldRegion>& regions) override;

 private:
  std::wstring m_phase1OpsFile;
  std::wstring m_phase1OpsValue;
  std::wstring m_phase2OpsFile;
  std::wstring m_phase2OpsValue;
  std::unique_ptr<IInternalEqpxEngine> m_internalEngine;
};

}  // namespace tavex::field_harvest::ocr_engine::eqpx
