// The trained field locator's settings, model loading, extraction and status.

#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "jnx/utilities/io.h"
#include "vel/classification/svm/compact_multi_model_serializer.h"
#include "vel/classification/svm/errors.h"
#include "vel/content_analytics/extraction/extraction_errors.h"
#include "vel/document/layout/line_segment_creator.h"

namespace tavex::vel::content_analytics::extraction {

using document::Rectangle;
using jnx::utilities::Io;

// Serves both as the EngineType expected in the configuration and as the middle part of stored
// model names. With another value here, initialize would no longer load the models already stored.
const std::wstring RELExtractionEngine::REL_EXTRACTION_ENGINE_TYPE = L"RELExtractionEngine";
const std::string RELExtractionEngine::EMPTY_MODEL_NAME = "EmptyModel";

namespace {

// The comparison is exact, including upper and lower case; initialize throws for other names.
bool isKnownTrainer(const std::wstring& trainer) {
  return trainer == L"MED" || trainer == L"Primal" || trainer == L"L2D";
}

// A run of equally labelled words of one segment.
struct Run {
  // Index of the model class, which is also the index into fieldNames.
  std::size_t label = 0;
  std::vector<std::size_t> elements;
};

}  // namespace

// A new member has to be added by hand here and in the assignment below, or copies silently get
// its default.
RELExtractionEngine::RELExtractionEngine(const RELExtractionEngine& other)
    : ExtractionEngine(other),
      sectionName(other.sectionName),
      costs(other.costs),
      modelPath(other.modelPath),
      serializer(other.serializer),
      featureExtractor(other.featureExtractor),
      classifier(other.classifier),
      isModelLoaded(other.isModelLoaded),
      scoreThreshold(other.scoreThreshold),
      fieldNames(other.fieldNames),
      trainerType(other.trainerType),
      removeDuplicateTrainingExamples(other.removeDuplicateTrainingExamples),
      trainOnLabeledPagesOnly(other.trainOnLabeledPagesOnly),
      encodedModelName(other.encodedModelName),
      isRuntimeOnly(other.isRuntimeOnly),
      isCompactModel(other.isCompactModel),
      modelClasses(other.modelClasses) {}

RELExtractionEngine& RELExtractionEngine::operator=(const RELExtractionEngine& other) {
  if (this == &other) return *this;
  // Copied in full first: if this throws, the object is still unchanged.
  RELExtractionEngine copy(other);
  sectionName = std::move(copy.sectionName);
  costs = std::move(copy.costs);
  modelPath = std::move(copy.modelPath);
  serializer = other.serializer;
  featureExtractor = copy.featureExtractor;
  classifier = std::move(copy.classifier);
  isModelLoaded = copy.isModelLoaded;
  scoreThreshold = copy.scoreThreshold;
  fieldNames = std::move(copy.fieldNames);
  trainerType = std::move(copy.trainerType);
  removeDuplicateTrainingExamples = copy.removeDuplicateTrainingExamples;
  trainOnLabeledPagesOnly = copy.trainOnLabeledPagesOnly;
  debugStream.close();
  encodedModelName = std::move(copy.encodedModelName);
  isRuntimeOnly = copy.isRuntimeOnly;
  isCompactModel = copy.isCompactModel;
  modelClasses = copy.modelClasses;
  return *this;
}

RELExtractionEngine::~RELExtractionEngine() { serializer.closeDB(); }

bool RELExtractionEngine::getIsCompactMultiModel(const std::string& path) {
  // The two marks; a shorter file, such as a new database, is no compact model.
  constexpr std::size_t kMarkBytes = 8;
  std::ifstream file(path, std::ios::binary);
  std::string marks(kMarkBytes, '\0');
  // A missing file fails this read as well and gives false, so initialize goes on to treat the
  // path as a database.
  if (!file.read(marks.data(), kMarkBytes)) return false;
  // The test runs on the eight bytes in memory, so it cannot read further into the file.
  std::istringstream head(marks);
  return classification::svm::CompactMultiModelSerializer().deserializeByteTests(head);
}

void RELExtractionEngine::installModel(const MultiModel& model) {
  // A class without a field name could label nothing by name: such a model is not used.
  modelClasses = model.getBinaryModels().size();
  // Cleared before the checks, so a refused model or an exception from setModel leaves the engine
  // without a usable model. With three field names, a model of three classes or fewer is accepted
  // and one of four is refused.
  isModelLoaded = false;
  if (modelClasses > fieldNames.size()) return;
  classifier.setModel(model);
  isModelLoaded = true;
}

void RELExtractionEngine::initialize(Configuration& configuration, const std::wstring& section) {
  if (configureDebugLog(configuration, section, debugStream)) {
    debugStream.line("[", section, "] Initializing");
  }
  modelPath = Io::toUTF8(configuration.getWStringValue(section + L".Models.ModelPath") + L"/" +
                         configuration.getWStringValue(section + L".Models.ModelFile"));
  // Decided before anything else touches the file, because a compact model must not be opened as a
  // database.
  const bool compact = getIsCompactMultiModel(modelPath);
  isRuntimeOnly = isCompactModel = compact;
  if (!compact) {
    const std::string name = Io::toUTF8(section);
    // The section name becomes part of the table names, which stand in SQL text unquoted.
    if (!Io::isAlnumOrUnderscore(name)) throw std::runtime_error(errors::kSectionName);
    serializer.setEngineName(name);
    serializer.setCacheSize(configuration.getIntValue(section + L".Models.CacheSize"));
  }
  // Checked before openDB, so a section meant for another engine does not get its file opened
  // here.
  if (configuration.getWStringValue(section + L".EngineType") != REL_EXTRACTION_ENGINE_TYPE) {
    throw std::runtime_error(errors::kNotRel);
  }
  sectionName = section;
  // Must be set before a model is loaded, since the class count is checked against it.
  fieldNames = configuration.getWStringValues(section + L".FieldNames");
  if (!compact) serializer.openDB(modelPath);

  trainerType = configuration.getWStringValue(section + L".Classification.Trainer");
  if (!isKnownTrainer(trainerType)) {
    throw std::runtime_error(std::string(errors::kBadTrainer) + " (" + Io::toUTF8(trainerType) +
                             ")");
  }
  const std::pair<float, float> cost{
      configuration.getFloatValue(section + L".Classification.Costs.Positive"),
      configuration.getFloatValue(section + L".Classification.Costs.Negative")};
  // Every field gets the same pair of costs; the configuration holds one pair for the whole
  // section.
  costs.assign(fieldNames.size(), cost);
  removeDuplicateTrainingExamples =
      configuration.getBoolValue(section + L".Classification.RemoveDuplicateTrainingExamples");
  trainOnLabeledPagesOnly =
      configuration.getBoolValue(section + L".Classification.TrainOnLabeledPagesOnly");
  scoreThreshold = configuration.getFloatValue(section + L".Classification.ScoreThreshold");
  // The setting is optional: without it the extractor keeps the height it already has.
  float height = 0.0f;
  if (configuration.tryGetFloatValue(section + L".MaxFieldHeight", height)) {
    featureExtractor.setMaxFieldHeight(height);
  }

  isModelLoaded = false;
  if (compact) {
    const CompactMultiModel model = serializer.loadCompactModelFromFile(modelPath);
    encodedModelName = model.getName();
    debugStream.line("  Loading model [", encodedModelName, "] to classifier");
    // There is one threshold per class, so their number is the class count. The limit is the same
    // as in installModel, and this path opened no database that would need closing.
    modelClasses = model.getThresholds().size();
    if (modelClasses <= fieldNames.size()) {
      classifier.setModel(model);
      isModelLoaded = true;
    }
    return;
  }
  const MultiModel model = serializer.loadModelFromDB(EMPTY_MODEL_NAME);
  encodedModelName = model.getName();
  // A database without a stored model yields EMPTY_MODEL_NAME, and the engine stays without a
  // model. A name that has not exactly three parts decodes to an empty type and is not loaded
  // either.
  if (encodedModelName != EMPTY_MODEL_NAME &&
      Io::fromUTF8(decodeModelName_Type(encodedModelName)) == REL_EXTRACTION_ENGINE_TYPE) {
    debugStream.line("  Loading model [", encodedModelName, "] to classifier");
    installModel(model);
  }
  // The model is in memory by now, so extraction needs no connection.
  serializer.closeDB();
}

bool RELExtractionEngine::extract(Document& document) {
  debugStream.line("[", sectionName, "] Extracting document");
  if (!isModelLoaded) return true;
  if (!document.getAreAllElementsValid(true)) return false;
  // Scored as each vector is made, as the classifier scores a sparse vector.
  const auto& model = classifier.getModel();
  // Indexed by feature; each entry lists pairs of class and weight, so only the classes that use a
  // feature are touched.
  const auto& table = model.getFeatures();
  if (table.empty()) throw std::runtime_error(classification::svm::errors::kEmptyModel);
  std::vector<std::vector<float>> scores(document.getElements().size());
  const std::size_t count = featureExtractor.visitVectors(
      Document(document), {},
      [&](std::size_t index, feature_extraction::RELFeatureExtractor::Entries entries) {
        if (index >= scores.size()) return;
        // Scores start at the class thresholds and gain weight times value per feature. With
        // thresholds -0.5 and 0.2, a feature of value 2 and weight 0.4 for class 0 gives 0.3 and
        // 0.2. Features past the end of the table are unknown to the model and add nothing.
        std::vector<float> score = model.getThresholds();
        for (const auto& [feature, value] : entries) {
          if (feature >= table.size()) continue;
          for (const auto& [c, weight] : table[feature]) score[c] = weight * value + score[c];
        }
        scores[index] = std::move(score);
      });
  // Scores are matched to words by index, so a different count stops the extraction before any
  // field is added.
  if (count != scores.size()) throw std::runtime_error(errors::kFeatureMatrix);
  const auto segments = document::LineSegmentCreator(document).getLineSegmentIndices();

  std::vector<Run> runs;
  for (const auto& segment : segments) {
    Run run;
    // Stores the run unless it is empty and starts a fresh one. It is also called at the end of
    // each segment, so no field spans two segments. Words labelled A A B, one below the threshold,
    // then A give the runs A A, B and A.
    const auto close = [&] {
      if (!run.elements.empty()) runs.push_back(std::move(run));
      run = Run();
    };
    for (std::size_t element : segment) {
      const std::vector<float>& score = scores[element];
      // A word without scores is passed over without ending the run, so words on both sides of it
      // can still be joined.
      if (score.empty()) continue;
      std::size_t best = 0;
      // The strict comparison keeps the lowest class on a tie.
      for (std::size_t k = 1; k < score.size(); ++k) {
        if (score[k] > score[best]) best = k;
      }
      // Written as a negation so that a NaN score ends the run too, as does a score equal to the
      // threshold.
      if (!(score[best] > scoreThreshold)) {
        close();
      } else if (run.elements.empty() || run.label == best) {
        run.label = best;
        run.elements.push_back(element);
      } else {
        close();
        run.label = best;
        run.elements.push_back(element);
      }
    }
    close();
  }

  debugStream.line("  Creating ", runs.size(), " fields");
  // Fields are added only now, after all scoring and grouping. The label is a valid index into
  // fieldNames because loading refuses models with more classes than names.
  for (const Run& run : runs) {
    const auto& first = document.getElement(static_cast<int>(run.elements.front()));
    Rectangle rectangle = first.getRectangle();
    std::wstring value;
    float total = 0.0f;
    for (std::size_t i = 0; i < run.elements.size(); ++i) {
      const std::size_t index = run.elements[i];
      const auto& element = document.getElement(static_cast<int>(index));
      rectangle.join(element.getRectangle());
      if (i > 0) value += L" ";
      value += element.getToken();
      total += scores[index][run.label];
    }
    // The mean score of the run's words for its label: 0.8 and 0.4 give 0.6. A run holds at least
    // one word, so the divisor is not zero.
    const float confidence = total / static_cast<float>(run.elements.size());
    const int page = first.getPageIndex();
    document.addField(page, rectangle, fieldNames[run.label], value, confidence);
    debugStream.line("    Adding field [", fieldNames[run.label], "] with value [", value,
                     "] and score [", confidence, "]");
  }
  return true;
}

ExtractionEngine::ModelStatus RELExtractionEngine::getModelStatus() {
  ModelStatus status;
  status.isReady = isModelLoaded;
  // The order matters: a runtime-only engine must not ask the store, which would open modelPath as
  // a database.
  status.hasUntrainedDocuments =
      !isRuntimeOnly && serializer.getUntrainedDocumentCount(modelPath) > 0;
  status.isTrainable = isModelLoaded && !isRuntimeOnly;
  status.isRuntimeOnlyFullModel = isRuntimeOnly && !isCompactModel;
  status.engineType = REL_EXTRACTION_ENGINE_TYPE;
  // This name has no separators and would decode to empty text, so it is reported as it is. Before
  // a model name has been read, the name and version keep their defaults.
  if (encodedModelName == EMPTY_MODEL_NAME) {
    status.modelName = Io::fromUTF8(EMPTY_MODEL_NAME);
  } else if (!encodedModelName.empty()) {
    status.modelName = Io::fromUTF8(decodeModelName_Name(encodedModelName));
    status.modelVersion = Io::fromUTF8(decodeModelName_Version(encodedModelName));
  }
  status.fieldNames = fieldNames;
  return status;
}

void RELExtractionEngine::clearTemporaryStorage() {}

}  // namespace tavex::vel::content_analytics::extraction
