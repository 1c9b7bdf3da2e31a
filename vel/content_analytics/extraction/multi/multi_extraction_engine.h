// The extraction engine that the host creates: it builds the engines that its section lists, runs
// each on the document and merges their fields, and drives their training through a cache of
// training documents of its own.
//
// Merging, engine by engine in configured order: a single-instance label keeps its most confident
// field (the first of equals), a field that touches or overlaps one of an earlier engine on its
// page is dropped, a "Nationality" value loses a leading label, and labels may be qualified with
// the engine's name. The merged fields replace those that the document held.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vel/content_analytics/extraction/debug_log.h"
#include "vel/content_analytics/extraction/extraction_engine.h"
#include "vel/content_analytics/extraction/multi/multi_extraction_engine_serializer.h"
#include "vel/document/field.h"

namespace tavex::vel::content_analytics::extraction {

class MultiExtractionEngine : public ExtractionEngine {
 public:
  MultiExtractionEngine() = default;
  // Both throw: an engine owns its engines and its cache.
  MultiExtractionEngine(const MultiExtractionEngine& other);
  MultiExtractionEngine& operator=(const MultiExtractionEngine& other);
  ~MultiExtractionEngine() override;

  void initialize(Configuration& configuration, const std::wstring& section) override;
  // False, with the fields as they were, for a document that an engine refuses.
  bool extract(Document& document) override;
  void initializeTraining(bool clear, bool vacuum) override;
  // `documentId` must be -1. False for invalid elements, and while the cache is closed.
  bool addTrainingDocument(Document& document, int documentId) override;
  bool trainModel() override;
  void saveRuntimeModelTo(std::ostream& stream) override;
  void loadRuntimeModelFrom(std::istream& stream) override;
  ModelStatus getModelStatus() override;
  void clearTemporaryStorage() override;

  void validateConfiguredEngines() const;
  void deallocateEngines();
  // The fields that the engine at `engine` contributes from the document as it left it.
  std::vector<document::Field> getFields(const Document& document, std::size_t engine);
  bool isIntersectsAnyField(const document::Field& field, const Document& document) const;

  const std::string& getModelFilePath() const { return modelFilePath; }
  const MultiExtractionEngineSerializer& getSerializer() const { return serializer; }

 protected:
  // Null for a type that cannot be built.
  virtual std::unique_ptr<ExtractionEngine> createEngine(const std::wstring& type);

 private:
  std::wstring loggedValue(const document::Field& field, std::size_t engine) const;
  void logFieldLine(const document::Field& field, std::size_t engine);
  void mergeFields(Document& document, const std::vector<std::vector<document::Field>>& fields);

  bool fullyQualifyLabels = false;
  std::vector<std::wstring> engineNames;
  std::vector<std::wstring> engineTypes;
  std::vector<std::wstring> singleInstanceFieldNames;
  std::vector<std::unique_ptr<ExtractionEngine>> engines;
  std::string modelFilePath;
  MultiExtractionEngineSerializer serializer;
  bool areEnginesTrainable = false;
  DebugLog debugStream;
  std::vector<std::wstring> maskedLabels;  // per engine: the card-number label, or empty
};

// Removes a leading ":", "Nationality:" or "Nationality :" and then one space, when more follows.
std::wstring stripNationalityPrefix(const std::wstring& value);

}  // namespace tavex::vel::content_analytics::extraction
