// The interface of the engines that find fields in a document, and the state of their models.
//
// An engine reads its keys under a section: the section text followed by a key that begins with
// a point (".EngineType", ".Models.CacheSize"). Failures are std::runtime_error whose text begins
// with a bracketed code of the extraction family (extraction_errors.h).
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "vel/configuration/configuration.h"
#include "vel/document/document.h"

namespace tavex::vel::content_analytics::extraction {

using configuration::Configuration;
using document::Document;

// The version part of the model names that the trained field locator writes.
extern const std::wstring EXTRACTION_ENGINE_VERSION;

class ExtractionEngine {
 public:
  struct ModelStatus {
    ModelStatus() = default;
    ModelStatus(bool ready, bool untrainedDocuments, bool trainable, bool runtimeOnlyFullModel,
                std::wstring type, std::wstring name, std::wstring version,
                std::vector<std::wstring> labels)
        : isReady(ready),
          hasUntrainedDocuments(untrainedDocuments),
          isTrainable(trainable),
          isRuntimeOnlyFullModel(runtimeOnlyFullModel),
          engineType(std::move(type)),
          modelName(std::move(name)),
          modelVersion(std::move(version)),
          fieldNames(std::move(labels)) {}

    bool isReady = false;                 // the engine can extract
    bool hasUntrainedDocuments = false;   // stored training documents wait for training
    bool isTrainable = false;             // the model can be trained further
    bool isRuntimeOnlyFullModel = false;  // runtime-only, but not held in compact form
    std::wstring engineType = L"N/A";
    std::wstring modelName = L"N/A";
    std::wstring modelVersion = L"N/A";
    std::vector<std::wstring> fieldNames;
  };

  virtual ~ExtractionEngine() = default;

  virtual void initialize(Configuration& configuration, const std::wstring& section) = 0;
  // Adds the fields found; the document stays the caller's.
  virtual bool extract(Document& document) = 0;
  virtual void initializeTraining(bool clear, bool vacuum) = 0;
  // A `documentId` of -1 lets the engine choose the next id. Whether the document was taken.
  virtual bool addTrainingDocument(Document& document, int documentId) = 0;
  virtual bool trainModel() = 0;
  virtual void saveRuntimeModelTo(std::ostream& stream) = 0;
  virtual void loadRuntimeModelFrom(std::istream& stream) = 0;
  virtual ModelStatus getModelStatus() = 0;
  virtual void clearTemporaryStorage() = 0;
};

}  // namespace tavex::vel::content_analytics::extraction
