// The machine-readable zone reader behind the extraction interface: it reads the zone of the
// image that a document's first page names and adds the zone's fields after the document's own.
// It has no model; the training calls only write a debug line.
#pragma once

#include <string>
#include <vector>

#include "vel/content_analytics/extraction/debug_log.h"
#include "vel/content_analytics/extraction/extraction_engine.h"
#include "vel/content_analytics/mrz_alpha/mrz_extractor.h"

namespace tavex::vel::content_analytics::extraction {

class MRZExtractionEngine : public ExtractionEngine {
 public:
  static const std::wstring MRZ_EXTRACTION_ENGINE_TYPE;

  MRZExtractionEngine() = default;
  // Copies start with the log off.
  MRZExtractionEngine(const MRZExtractionEngine& other);
  MRZExtractionEngine& operator=(const MRZExtractionEngine& other);
  ~MRZExtractionEngine() override = default;

  // The reader's settings are those under section + ".Alpha".
  void initialize(Configuration& configuration, const std::wstring& section) override;
  // True also when the image cannot be read or holds no zone; the document is then unchanged.
  bool extract(Document& document) override;
  void initializeTraining(bool clear, bool vacuum) override;
  bool addTrainingDocument(Document& document, int documentId) override;
  bool trainModel() override;
  void saveRuntimeModelTo(std::ostream& stream) override;
  void loadRuntimeModelFrom(std::istream& stream) override;
  ModelStatus getModelStatus() override;
  void clearTemporaryStorage() override;

 private:
  void noOperation(const char* what);

  DebugLog debugStream;
  std::wstring sectionName;
  std::vector<std::wstring> fieldNames;
  mrz_alpha::MRZextractor extractor;
};

}  // namespace tavex::vel::content_analytics::extraction
