// Engine kind 4: the text of a page, or the values of field regions, read by Tesseract through
// the bridge library's engine.
#pragma once

#include <memory>
#include <optional>

#include "field_harvest/common/document.h"
#include "field_harvest/engines/ocr_engine.h"
#include "field_harvest/interfaces/internal_tesseract_engine.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {

class TesseractEngine : public IOcrEngine {
 public:
  TesseractEngine(std::unique_ptr<IInternalTesseractEngine> internalEngine,
                  std::unique_ptr<document::IDocumentFactory> documentFactory)
      : m_internalEngine(std::move(internalEngine)),
        m_documentFactory(std::move(documentFactory)) {}
  TesseractEngine(const TesseractEngine& other)
      : m_internalEngine(cloned(other.m_internalEngine)),
        m_documentFactory(cloned(other.m_documentFactory)) {}
  TesseractEngine& operator=(const TesseractEngine&) = delete;

  TesseractEngine* clone() const override { return new TesseractEngine(*this); }

  // Takes the find operations string, less its text-finding steps, and the tessdata folder.
  void initialize(const configuration::EngineConfiguration& configuration) override;
  // One page of the image's size with a word element each.
  std::unique_ptr<document::IDocument> fullPageOcr(const image::IImage& image,
                                                   const std::wstring& configurationName) override;
  // At most one field per region: a known field of its name, or the best reading over its
  // languages.
  std::unique_ptr<document::IDocument> regionalOcr(
      const image::IImage& image, const std::vector<OcrField>& knownFields,
      const std::vector<FieldRegion>& regions) override;

 private:
  std::unique_ptr<document::IDocument> newPage(const image::IImage& image) const;
  std::optional<OcrField> readRegion(const image::IImage& image, const FieldRegion& region);

  // Always a binarizing engine. Destroyed after the document factory.
  std::unique_ptr<IInternalTesseractEngine> m_internalEngine;
  std::unique_ptr<document::IDocumentFactory> m_documentFactory;
};

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
