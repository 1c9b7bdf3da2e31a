#include "vel/content_analytics/extraction/mrz/mrz_extraction_engine.h"

#include <stdexcept>

#include "vel/content_analytics/extraction/extraction_errors.h"

namespace tavex::vel::content_analytics::extraction {

const std::wstring MRZExtractionEngine::MRZ_EXTRACTION_ENGINE_TYPE = L"MRZExtractionEngine";

MRZExtractionEngine::MRZExtractionEngine(const MRZExtractionEngine& other)
    : ExtractionEngine(other),
      sectionName(other.sectionName),
      fieldNames(other.fieldNames),
      extractor(other.extractor) {}

MRZExtractionEngine& MRZExtractionEngine::operator=(const MRZExtractionEngine& other) {
  if (this == &other) return *this;
  debugStream = other.debugStream;
  sectionName = other.sectionName;
  fieldNames = other.fieldNames;
  extractor = other.extractor;
  return *this;
}

void MRZExtractionEngine::initialize(Configuration& configuration, const std::wstring& section) {
  if (configureDebugLog(configuration, section, debugStream)) {
    debugStream.line("[", section, "] Initializing");
  }
  sectionName = section;
  if (configuration.getWStringValue(section + L".EngineType") != MRZ_EXTRACTION_ENGINE_TYPE) {
    throw std::runtime_error(errors::kNotMrz);
  }
  fieldNames = configuration.getWStringValues(section + L".Alpha.Extraction.FieldNames");
  extractor.initialize(configuration, section + L".Alpha");
}

bool MRZExtractionEngine::extract(Document& document) {
  debugStream.line("");
  debugStream.line("[", sectionName, "] Extracting document (", document.getName(), ")");
  Document copy(document);
  if (extractor.extract(copy) != 0) return true;
  for (const auto& field : copy.getFields()) {
    document.addField(field.getPageIndex(), field.getRectangle(), field.getLabel(),
                      field.getValue(), field.getConfidence());
  }
  return true;
}

void MRZExtractionEngine::noOperation(const char* what) {
  debugStream.line("[", sectionName, "] ", what, " (no operation)");
}

void MRZExtractionEngine::initializeTraining(bool, bool) { noOperation("Initialize training"); }

bool MRZExtractionEngine::addTrainingDocument(Document&, int) {
  noOperation("Add training document");
  return false;
}

bool MRZExtractionEngine::trainModel() {
  noOperation("Train model");
  return true;
}

void MRZExtractionEngine::saveRuntimeModelTo(std::ostream&) {
  noOperation("Save runtime model to");
}

void MRZExtractionEngine::loadRuntimeModelFrom(std::istream&) {
  noOperation("Load runtime model from");
}

ExtractionEngine::ModelStatus MRZExtractionEngine::getModelStatus() {
  return ModelStatus(true, false, false, false, MRZ_EXTRACTION_ENGINE_TYPE, L"None", L"None",
                     fieldNames);
}

void MRZExtractionEngine::clearTemporaryStorage() { noOperation("Clear temporary storage"); }

}  // namespace tavex::vel::content_analytics::extraction
