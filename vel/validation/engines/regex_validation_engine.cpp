/*
 * Tries a list of expressions on each field that carries an input label, and the first one that
 * occurs turns the value into its match. Initialization must come first, since it fills the label
 * pairs and the two parallel lists that validateField walks. Expressions are compiled on first use
 * and kept.
 */
#include "vel/validation/engines/regex_validation_engine.h"

#include <utility>

namespace tavex::vel::validation {

void RegexValidationEngine::initialize(const Configuration& configuration,
                                       const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  readLabelPairs(keys);
  canValidate_ = keys.flag(L".CanValidate");
  auto regexes = keys.list(L".Regexes");
  auto replacements = keys.list(L".Replacements");
  if (regexes.size() != replacements.size()) fail("Regex and replacements size must match");
  regexes_ = std::move(regexes);
  replacements_ = std::move(replacements);
  readDebugKeys(keys);
}

void RegexValidationEngine::run(Document& document, bool consistencyCheck) {
  log(L"Validating document");
  for (size_t i = 0; i < inLabels_.size(); ++i) {
    // The ids are taken before any field is added, so fields added for this pair are not visited
    // in the same round.
    const std::vector<int> inputs = document.getFields(inLabels_[i]);
    recordLabelVerdict(i, !inputs.empty());

    for (int id : inputs) {
      Field& input = document.getField(id);
      Field& output =
          input.getLabel() == outLabels_[i]
              ? input
              : addFieldAt(document, input, outLabels_[i], input.getValue(), input.getConfidence());
      if (consistencyCheck) output.setConfidence(kUncheckedConfidence);
      if (!validateField(output)) rejectField();
    }
  }
}

bool RegexValidationEngine::validateField(Field& field) {
  if (skipIfValidated(field)) return true;

  for (size_t i = 0; i < regexes_.size(); ++i) {
    const Pattern& pattern = compiled_.try_emplace(regexes_[i], regexes_[i]).first->second;
    std::optional<std::wstring> value = pattern.findIn(field.getValue());
    if (!value) continue;

    log(L"  Match to [", *value, L"]");
    if (!replacements_[i].empty()) {
      // Only the match is rewritten, and the text around it is gone: with "(\d\d)(\d\d)" and
      // "$2$1", "ab1234" gives "1234" and then "3412".
      value = pattern.replaceIn(*value, replacements_[i]);
      log(L"  Replaced with [", *value, L"]");
    }
    field.setValue(std::move(*value));
    markValidated(field);
    return true;
  }
  log(L"  No Match");
  return false;
}

}  // namespace tavex::vel::validation
