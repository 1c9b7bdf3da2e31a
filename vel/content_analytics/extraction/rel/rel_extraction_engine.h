// The trained field locator: labels every word of a document with a linear one-vs-rest model over
// its layout vector, and joins runs of equally labelled words of one line segment into fields.
//
// The model lives in the SQLite file ModelPath + "/" + ModelFile, which also caches the training
// documents, or, read only, in a compact model file of that name. A model read from a runtime
// stream is read only too. Labels are the configured field names, one model class each.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "vel/classification/svm/multi_classifier.h"
#include "vel/content_analytics/extraction/debug_log.h"
#include "vel/content_analytics/extraction/extraction_engine.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine_serializer.h"
#include "vel/feature_extraction/rel_feature_extractor.h"

namespace tavex::vel::content_analytics::extraction {

class RELExtractionEngine : public ExtractionEngine {
 public:
  static const std::wstring REL_EXTRACTION_ENGINE_TYPE;
  static const std::string EMPTY_MODEL_NAME;
  // The first line of a runtime model stream.
  static constexpr int kRuntimeStreamMarker = 12345;

  RELExtractionEngine() = default;
  // Copies start with the log off and the store closed; they keep the model and the heights.
  RELExtractionEngine(const RELExtractionEngine& other);
  RELExtractionEngine& operator=(const RELExtractionEngine& other);
  ~RELExtractionEngine() override;

  void initialize(Configuration& configuration, const std::wstring& section) override;
  // True, doing nothing, without a model; false for invalid elements.
  bool extract(Document& document) override;
  void initializeTraining(bool clear, bool vacuum) override;
  // Whether the document's examples were stored.
  bool addTrainingDocument(Document& document, int documentId) override;
  // False when a label has no positive example or stored labels do not fit the field names.
  bool trainModel() override;
  void saveRuntimeModelTo(std::ostream& stream) override;
  // A stream without the marker changes nothing.
  void loadRuntimeModelFrom(std::istream& stream) override;
  ModelStatus getModelStatus() override;
  void clearTemporaryStorage() override;

  static bool getIsCompactMultiModel(const std::string& path);
  std::vector<bool> getNonTrainingPages(const Document& document) const;
  std::vector<bool> getNonTrainingElements(const Document& document) const;

  // "<section>|RELExtractionEngine|1.0.0".
  std::string getEncodedModelName() const;
  static std::string decodeModelName_Name(std::string name);
  static std::string decodeModelName_Type(std::string name);
  static std::string decodeModelName_Version(std::string name);

  // Dumps the vectors of a document as four CSV files, for tuning the features.
  void writeDebug(std::vector<FeatureVector>& vectors, Document& document, std::string directory);
  void writeMetrics() {}
  static std::string getToken(const Document& document, std::uint64_t element);
  static std::uint64_t getCount(const std::vector<FeatureVector>& vectors, std::uint64_t length,
                                std::uint64_t vector);
  static std::uint64_t getOverlap(const std::vector<FeatureVector>& vectors, std::uint64_t length,
                                  std::uint64_t a, std::uint64_t b);

  RELExtractionEngineSerializer& getSerializer() { return serializer; }
  const feature_extraction::RELFeatureExtractor& getFeatureExtractor() const {
    return featureExtractor;
  }

 private:
  void installModel(const MultiModel& model);
  void addHalfFields(Document& copy) const;
  std::vector<std::vector<float>> coverage(const Document& copy, std::size_t examples) const;

  std::wstring sectionName;
  std::vector<std::pair<float, float>> costs;
  std::string modelPath;
  RELExtractionEngineSerializer serializer;
  feature_extraction::RELFeatureExtractor featureExtractor;
  classification::svm::LinearMultiClassifier classifier;
  bool isModelLoaded = false;
  float scoreThreshold = 0.0f;
  std::vector<std::wstring> fieldNames;
  std::wstring trainerType;
  bool removeDuplicateTrainingExamples = false;  // stored only
  bool trainOnLabeledPagesOnly = false;          // stored only
  DebugLog debugStream;
  std::string encodedModelName;
  bool isRuntimeOnly = false;
  bool isCompactModel = false;
  std::size_t modelClasses = 0;
};

}  // namespace tavex::vel::content_analytics::extraction
