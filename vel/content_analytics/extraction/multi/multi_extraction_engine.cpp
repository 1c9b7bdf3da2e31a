// The multi engine: building its engines, merging their fields and passing training on.

#include "vel/content_analytics/extraction/multi/multi_extraction_engine.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "jnx/utilities/io.h"
#include "vel/content_analytics/extraction/card/necc_extraction_engine.h"
#include "vel/content_analytics/extraction/engine_factory.h"
#include "vel/content_analytics/extraction/extraction_errors.h"

namespace tavex::vel::content_analytics::extraction {

using document::Field;
using jnx::utilities::Io;

namespace {

// Engine types that learn. Of these only the trained field locator can be configured here.
constexpr std::array<std::wstring_view, 7> kTrainableTypes{
    L"CERExtractionEngine",         L"ARegexExtractionEngine", L"GazetteerExtractionEngine",
    L"CRFExtractionEngine",         L"RELExtractionEngine",    L"LocationExtractionEngine",
    L"NamedEntityExtracntionEngine"};

// The digits of a card number that its debug lines show.
constexpr std::size_t kShownCardDigits = 4;

bool isTrainable(const std::wstring& type) {
  return std::find(kTrainableTypes.begin(), kTrainableTypes.end(), type) != kTrainableTypes.end();
}

void removeAllFields(Document& document) {
  document.removeFieldsIf([](const Field&) { return true; });
}

// The fields and tables of a document, put back when an engine refuses it or fails.
class FieldsBefore {
 public:
  explicit FieldsBefore(Document& document)
      : m_document(document), m_fields(document.getFields()), m_tables(document.getTables()) {}
  void restore() {
    m_document.getFields() = m_fields;
    m_document.getTables() = m_tables;
  }

 private:
  Document& m_document;
  std::vector<Field> m_fields;
  std::vector<document::Table> m_tables;
};

}  // namespace

std::wstring stripNationalityPrefix(const std::wstring& value) {
  for (std::wstring_view prefix : {L":", L"Nationality:", L"Nationality :"}) {
    if (value.compare(0, prefix.size(), prefix) != 0) continue;
    std::wstring rest = value.substr(prefix.size());
    if (rest.size() >= 2 && rest[0] == L' ') rest.erase(0, 1);
    return rest;
  }
  return value;
}

MultiExtractionEngine::MultiExtractionEngine(const MultiExtractionEngine& other)
    : ExtractionEngine(other) {
  throw std::runtime_error(errors::kMultiCopy);
}

MultiExtractionEngine& MultiExtractionEngine::operator=(const MultiExtractionEngine&) {
  throw std::runtime_error(errors::kMultiAssignment);
}

MultiExtractionEngine::~MultiExtractionEngine() {
  try {
    serializer.closeDB();
  } catch (...) {
    // The cache is closed and holds the id it held before; a destructor cannot report more.
  }
  deallocateEngines();
}

void MultiExtractionEngine::deallocateEngines() {
  engines.clear();
  maskedLabels.clear();
}

std::unique_ptr<ExtractionEngine> MultiExtractionEngine::createEngine(const std::wstring& type) {
  return extraction::createEngine(type);
}

void MultiExtractionEngine::validateConfiguredEngines() const {
  for (std::size_t i = 0; i < engineNames.size(); ++i) {
    for (std::size_t j = i + 1; j < engineNames.size(); ++j) {
      if (engineNames[i] == engineNames[j]) throw std::runtime_error(errors::kEngineNames);
    }
  }
}

void MultiExtractionEngine::initialize(Configuration& configuration, const std::wstring& section) {
  if (configureDebugLog(configuration, section, debugStream)) {
    debugStream.line("  [", section, "] Initializing");
  }
  deallocateEngines();
  engineTypes.clear();

  const std::string name = Io::toUTF8(section);
  if (!Io::isAlnumOrUnderscore(name)) throw std::runtime_error(errors::kSectionName);
  serializer.setEngineName(name);

  engineNames = configuration.getWStringValues(section + L".ExtractionEngines");
  validateConfiguredEngines();
  for (const std::wstring& engineName : engineNames) {
    const std::wstring type = configuration.getWStringValue(engineName + L".EngineType");
    std::unique_ptr<ExtractionEngine> engine = createEngine(type);
    if (!engine) throw std::runtime_error(errors::kEngineType);
    engine->initialize(configuration, engineName);
    maskedLabels.push_back(type == NECCExtractionEngine::NECC_EXTRACTION_ENGINE_TYPE
                               ? engine->getModelStatus().fieldNames.at(0)
                               : std::wstring());
    engines.push_back(std::move(engine));
    engineTypes.push_back(type);
  }

  singleInstanceFieldNames = configuration.getWStringValues(section + L".SingleInstanceFieldNames");
  serializer.setCacheSize(configuration.getIntValue(section + L".Models.CacheSize"));
  // A backslash, as the existing cache files were placed.
  modelFilePath = Io::toUTF8(configuration.getWStringValue(section + L".Models.ModelPath") + L"\\" +
                             configuration.getWStringValue(section + L".Models.ModelFile"));
  fullyQualifyLabels = configuration.getBoolValue(section + L".FullyQualifyLabels");
  areEnginesTrainable = std::all_of(engineTypes.begin(), engineTypes.end(), isTrainable);
}

bool MultiExtractionEngine::extract(Document& document) {
  debugStream.line("  [MultiExtractionEngine] Extracting document");
  if (!areEnginesTrainable && !document.getAreAllElementsValid(true)) {
    debugStream.line("    Document has one or more invalid elements.");
    return false;
  }
  FieldsBefore before(document);
  std::vector<std::vector<Field>> fields;
  try {
    for (std::size_t i = 0; i < engines.size(); ++i) {
      removeAllFields(document);
      if (!engines[i]->extract(document)) {
        before.restore();
        return false;
      }
      fields.push_back(getFields(document, i));
    }
    removeAllFields(document);
    mergeFields(document, fields);
  } catch (...) {
    before.restore();
    throw;
  }
  return true;
}

void MultiExtractionEngine::mergeFields(Document& document,
                                        const std::vector<std::vector<Field>>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::vector<bool> dropped(fields[i].size());
    for (std::size_t k = 0; k < fields[i].size(); ++k) {
      dropped[k] = isIntersectsAnyField(fields[i][k], document);
      if (dropped[k]) {
        debugStream.line("    --> Discarding overlapping field [", loggedValue(fields[i][k], i),
                         "] for engine [", engineNames[i], "]");
      }
    }
    for (std::size_t k = 0; k < fields[i].size(); ++k) {
      if (dropped[k]) continue;
      const Field& field = fields[i][k];
      const std::wstring value = field.getLabel() == L"Nationality"
                                     ? stripNationalityPrefix(field.getValue())
                                     : field.getValue();
      const std::wstring label =
          fullyQualifyLabels ? engineNames[i] + L":" + field.getLabel() : field.getLabel();
      document.addField(field.getPageIndex(), field.getRectangle(), label, value,
                        field.getConfidence());
    }
  }
}

// A card number shows only its last digits.
std::wstring MultiExtractionEngine::loggedValue(const Field& field, std::size_t engine) const {
  const std::wstring& value = field.getValue();
  const bool isCardNumber = engine < maskedLabels.size() && !maskedLabels[engine].empty() &&
                            field.getLabel() == maskedLabels[engine];
  if (!isCardNumber) return value;
  const std::size_t hidden = value.size() > kShownCardDigits ? value.size() - kShownCardDigits : 0;
  return std::wstring(hidden, L'*') + value.substr(hidden);
}

void MultiExtractionEngine::logFieldLine(const Field& field, std::size_t engine) {
  debugStream.line("       \t", field.getLabel(), " \t", loggedValue(field, engine), " \t",
                   field.getConfidence());
}

std::vector<Field> MultiExtractionEngine::getFields(const Document& document, std::size_t engine) {
  const std::vector<Field>& all = document.getFields();
  std::vector<Field> taken;
  for (const Field& field : all) {
    if (std::find(singleInstanceFieldNames.begin(), singleInstanceFieldNames.end(),
                  field.getLabel()) == singleInstanceFieldNames.end()) {
      taken.push_back(field);
    }
  }
  for (const std::wstring& label : singleInstanceFieldNames) {
    const Field* best = nullptr;
    for (int index : document.getFields(label)) {
      const Field& field = document.getField(index);
      if (best == nullptr || field.getConfidence() > best->getConfidence()) best = &field;
    }
    if (best != nullptr) taken.push_back(*best);
  }
  if (debugStream.isOn()) {
    debugStream.line("    [MultiExtractionEngine] Getting fields for engine");
    debugStream.line("      All fields");
    for (const Field& field : all) logFieldLine(field, engine);
    debugStream.line("      Selected fields");
    for (const Field& field : taken) logFieldLine(field, engine);
  }
  return taken;
}

bool MultiExtractionEngine::isIntersectsAnyField(const Field& field,
                                                 const Document& document) const {
  return std::any_of(document.getFields().begin(), document.getFields().end(),
                     [&](const Field& other) {
                       return other.getPageIndex() == field.getPageIndex() &&
                              other.getRectangle().intersectsWith(field.getRectangle());
                     });
}

void MultiExtractionEngine::initializeTraining(bool clear, bool vacuum) {
  debugStream.line("  [MultiExtractionEngine] Initialize training");
  serializer.openDB(modelFilePath);
  serializer.initTrainingDocumentCache(clear);
  for (auto& engine : engines) engine->initializeTraining(clear, false);
  if (vacuum) serializer.vacuum();
}

bool MultiExtractionEngine::addTrainingDocument(Document& document, int documentId) {
  if (!document.getAreAllElementsValid(true)) return false;
  if (documentId != -1) throw std::runtime_error(errors::kExplicitId);
  const int id = serializer.saveTrainingDocumentToDB(document);
  for (auto& engine : engines) engine->addTrainingDocument(document, id);
  return id != -1;
}

bool MultiExtractionEngine::trainModel() {
  debugStream.line("  [MultiExtractionEngine] Train model");
  bool trained = !engines.empty();
  for (auto& engine : engines) trained = engine->trainModel() && trained;
  serializer.closeDB();
  return trained;
}

void MultiExtractionEngine::saveRuntimeModelTo(std::ostream& stream) {
  if (engines.size() == 1) engines.front()->saveRuntimeModelTo(stream);
}

void MultiExtractionEngine::loadRuntimeModelFrom(std::istream& stream) {
  debugStream.line("  [MultiExtractionEngine] Load runtime model from stream");
  for (auto& engine : engines) engine->loadRuntimeModelFrom(stream);
}

ExtractionEngine::ModelStatus MultiExtractionEngine::getModelStatus() {
  return engines.size() == 1 ? engines.front()->getModelStatus() : ModelStatus();
}

void MultiExtractionEngine::clearTemporaryStorage() {
  debugStream.line("  [MultiExtractionEngine] Clear temporary storage");
  for (auto& engine : engines) engine->clearTemporaryStorage();
}

}  // namespace tavex::vel::content_analytics::extraction
