#include "vel/validation/engines/list_validation_engine.h"

#include <algorithm>

#include "jnx/utilities/edit_distance.h"
#include "jnx/utilities/letters.h"

namespace tavex::vel::validation {
namespace {

// The field in which `input` is checked: itself, or the first of the output label, made if need be.
Field& prepareOutput(Document& document, Field& input, const std::wstring& outLabel,
                     bool consistencyCheck) {
  if (input.getLabel() == outLabel) {
    if (consistencyCheck) input.setConfidence(kUncheckedConfidence);
    return input;
  }
  Field* output = document.findField(outLabel);
  if (!output) return addFieldAt(document, input, outLabel, input.getValue(), kUncheckedConfidence);
  output->setValue(input.getValue());
  output->setConfidence(kUncheckedConfidence);
  return *output;
}

}  // namespace

void ListValidationEngine::initialize(const Configuration& configuration,
                                      const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  readLabelPairs(keys, "Input labels and output labels size must match");
  canValidate_ = keys.flag(L".CanValidate");
  isCaseSensitive_ = keys.flag(L".IsCaseSensitive");
  allowTrailingMatch_ = keys.flag(L".AllowTrailingMatch");
  charMatchThreshold_ = keys.number(L".CharMatchThreshold");
  readMatchPairs(keys);
  addFieldIfMissing_ = keys.flag(L".AddFieldIfMissing");
  readDebugKeys(keys);
}

void ListValidationEngine::readMatchPairs(const EngineSection& keys) {
  const auto matchValues = keys.list(L".MatchValues");
  if (matchValues.empty()) fail("No match values specified");
  const auto outputValues = keys.list(L".OutputValues");
  if (outputValues.size() != matchValues.size()) {
    fail("Match values and output values size must match");
  }

  matchPairs_.clear();
  for (size_t i = 0; i < matchValues.size(); ++i) {
    matchPairs_.push_back(
        {comparable(matchValues[i]), outputValues[i].empty() ? matchValues[i] : outputValues[i]});
  }
}

void ListValidationEngine::run(Document& document, bool consistencyCheck) {
  log(L"Validating document");
  for (size_t i = 0; i < inLabels_.size(); ++i) {
    const std::vector<int> inputs = document.getFields(inLabels_[i]);
    if (inputs.empty() && addFieldIfMissing_) writeDefaultOutput(document, outLabels_[i]);
    recordLabelVerdict(i, !inputs.empty() || addFieldIfMissing_);

    for (int id : inputs) {
      Field& output =
          prepareOutput(document, document.getField(id), outLabels_[i], consistencyCheck);
      if (!validateField(output)) rejectField();
    }
  }
}

void ListValidationEngine::writeDefaultOutput(Document& document,
                                              const std::wstring& outLabel) const {
  const std::wstring& value = matchPairs_.front().outputValue;
  if (Field* output = document.findField(outLabel)) {
    output->setValue(value);
  } else {
    document.addField(kNoPage, {}, outLabel, value, kValidatedConfidence);
  }
  log(L"Adding validated output field for label ", outLabel);
}

bool ListValidationEngine::validateField(Field& field) const {
  if (skipIfValidated(field)) return true;
  const MatchPair* match = findMatch(comparable(field.getValue()));
  if (!match) return false;
  field.setValue(match->outputValue);
  markValidated(field);
  return true;
}

uint32_t ListValidationEngine::levenshtein_distance(const std::wstring& a, const std::wstring& b) {
  return jnx::utilities::editDistance(a, b);
}

std::wstring ListValidationEngine::comparable(const std::wstring& text) const {
  return isCaseSensitive_ ? text : jnx::utilities::toLower(text);
}

const ListValidationEngine::MatchPair* ListValidationEngine::findMatch(
    const std::wstring& value) const {
  for (const MatchPair& pair : matchPairs_) {
    if (value != pair.matchValue) continue;
    log(L"  Exact match");
    return &pair;
  }
  if (allowTrailingMatch_) {
    for (const MatchPair& pair : matchPairs_) {
      if (!value.ends_with(pair.matchValue)) continue;
      log(L"  Trailing match");
      return &pair;
    }
  }
  const MatchPair* closest = findClosest(value);
  log(closest ? L"  Closest match" : L"  Cannot match");
  return closest;
}

const ListValidationEngine::MatchPair* ListValidationEngine::findClosest(
    const std::wstring& value) const {
  if (value.empty()) return nullptr;

  const MatchPair* closest = nullptr;
  size_t smallestDistance = SIZE_MAX;
  std::vector<uint32_t> row;
  for (const MatchPair& pair : matchPairs_) {
    const size_t distance = jnx::utilities::editDistance(pair.matchValue, value, row);
    if (distance < smallestDistance) {
      smallestDistance = distance;
      closest = &pair;
    }
  }

  const auto length = static_cast<float>(value.size());
  const float score = std::max(0.0f, length - static_cast<float>(smallestDistance)) / length;
  return score >= charMatchThreshold_ ? closest : nullptr;
}

}  // namespace tavex::vel::validation
