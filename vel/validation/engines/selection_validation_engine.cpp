/*
 * Drops the fields whose labels are not listed and, if so configured, adds empty ones for the
 * listed labels that have none. The list is read at initialization and serves both steps. Removal
 * runs first, so the fields added afterwards are neither logged as coming from the document nor
 * have their difference reset.
 */
#include "vel/validation/engines/selection_validation_engine.h"

#include <algorithm>

namespace tavex::vel::validation {
namespace {

bool isInList(const Labels& list, std::wstring_view label) {
  return std::ranges::find(list, label) != list.end();
}

}  // namespace

void SelectionValidationEngine::initialize(const Configuration& configuration,
                                           const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  outLabels_ = keys.list(L".OutLabels");
  addMissingFields_ = keys.flag(L".AddMissingFields");
  readDebugKeys(keys);
  log(L"Output Labels:");
  for (const std::wstring& label : outLabels_) log(L"  ", label);
}

void SelectionValidationEngine::run(Document& document, bool) {
  if (isInList(outLabels_, LABEL_PLACEHOLDER)) return;
  log(L"Validating document");
  removeUnlistedFields(document);
  if (addMissingFields_) addEmptyFields(document);
  log(L"Validation fails");
}

void SelectionValidationEngine::removeUnlistedFields(Document& document) const {
  // One predicate serves both the log and the removal, so the log tells exactly what goes.
  const auto isUnlisted = [&](const Field& field) {
    return !isInList(outLabels_, field.getLabel());
  };
  log(L"Fields from document:");
  for (Field& field : document.getFields()) {
    log(L"  ", field.getLabel(), isUnlisted(field) ? L"(remove)" : L"(keep)");
    field.setDifference(0);  // What is kept counts as newly added.
  }
  document.removeFieldsIf(isUnlisted);
}

void SelectionValidationEngine::addEmptyFields(Document& document) const {
  log(L"Fields not from document:");
  Labels missing = outLabels_;
  // Settled before the first field is added, so a missing label that is listed twice gets two
  // empty fields.
  std::erase_if(missing, [&](const std::wstring& label) { return document.findField(label); });
  for (const std::wstring& label : missing) {
    document.addField(kNoPage, {}, label, L"", 0);
    log(L"  ", label, L"(empty)");
  }
}

}  // namespace tavex::vel::validation
