// The recogniser behind Java's TextRecognizer: finds a page's text with the variant's engine, and
// reads the configured fields in up to four passes of different engines, merged into one result.
//
// Everything runs on the caller's thread; one recogniser serves one call at a time. Results are
// new documents owned by the caller.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "field_harvest/common/document.h"
#include "field_harvest/engines/fallback.h"
#include "field_harvest/engines/ocr_configuration.h"
#include "field_harvest/engines/ocr_engine.h"
#include "field_harvest/engines/ocr_engine_factory.h"

namespace tavex::field_harvest::recognition {

class ISyncTextRecognizer : public virtual ICloneable {
 public:
  ISyncTextRecognizer* clone() const override = 0;

  virtual void initialize(std::unique_ptr<ocr_engine::configuration::IOcrConfiguration> config) = 0;
  virtual std::unique_ptr<document::IDocument> findText(const image::IImage& image) = 0;
  virtual std::unique_ptr<document::IDocument> recognizeText(
      const image::IImage& image, const std::vector<OcrField>& knownFields) = 0;
  virtual std::unique_ptr<document::IDocument> recognizeAllText(const image::IImage& image) = 0;
};

class SyncTextRecognizer : public ISyncTextRecognizer {
 public:
  SyncTextRecognizer();
  SyncTextRecognizer(const SyncTextRecognizer& other);
  SyncTextRecognizer& operator=(const SyncTextRecognizer&) = delete;
  ~SyncTextRecognizer() override;

  SyncTextRecognizer* clone() const override { return new SyncTextRecognizer(*this); }

  // Replaces the configuration, and initialises every engine already made with its settings.
  void initialize(std::unique_ptr<ocr_engine::configuration::IOcrConfiguration> config) override;
  std::unique_ptr<document::IDocument> findText(const image::IImage& image) override;
  std::unique_ptr<document::IDocument> recognizeText(
      const image::IImage& image, const std::vector<OcrField>& knownFields) override;
  // With the image engine's fixed all-text operations string.
  std::unique_ptr<document::IDocument> recognizeAllText(const image::IImage& image) override;

  // For tests: the parts that the recogniser makes for itself.
  SyncTextRecognizer(std::unique_ptr<ocr_engine::IOcrEngineFactory> engineFactory,
                     std::unique_ptr<ocr_engine::fallback::IOcrEngineAvailability> availability);

 private:
  using Kind = ocr_engine::configuration::EngineKind;
  using FieldConfigurations = std::vector<ocr_engine::configuration::FieldConfiguration>;

  // Throws std::runtime_error("Text recognizer is not initialized") before initialize.
  const ocr_engine::configuration::IOcrConfiguration& configuration() const;
  void initializeEngines(const ocr_engine::configuration::EngineConfiguration& settings);
  // The cached engine of the kind, made and initialised on first use.
  ocr_engine::IOcrEngine& getEngine(Kind kind,
                                    const ocr_engine::configuration::EngineConfiguration& settings,
                                    const std::wstring& configurationName);
  std::unique_ptr<document::IDocument> findWithVariant(const image::IImage& image);
  std::unique_ptr<document::IDocument> runRegional(Kind kind, const image::IImage& image,
                                                   const std::vector<OcrField>& knownFields,
                                                   const std::vector<FieldRegion>& regions);
  bool isAvailable(Kind kind) const;
  std::unique_ptr<document::IDocument> newPage(const image::IImage& image) const;

  std::unique_ptr<document::IDocument> imageEngineResult(const document::IDocument& located) const;
  std::unique_ptr<document::IDocument> tesseractResult(const image::IImage& image,
                                                       const std::vector<OcrField>& knownFields,
                                                       const document::IDocument& located);

  std::unique_ptr<ocr_engine::configuration::IOcrConfiguration> m_configuration;
  std::unique_ptr<ocr_engine::IOcrEngineFactory> m_engineFactory;
  std::unique_ptr<document::IDocumentFactory> m_documentFactory;
  std::unique_ptr<ocr_engine::fallback::IOcrEngineAvailability> m_availability;
  std::map<int, std::unique_ptr<ocr_engine::IOcrEngine>> m_engines;
};

}  // namespace tavex::field_harvest::recognition
