/*
 * Takes date fields through a fixed sequence: replace known alternatives, shorten bilingual month
 * names, choose the country's month names, check the format, then repair the outputs and rewrite
 * them as ISO 8601. The steps hand their results on through field values and confidences, and
 * through the month members. Configuration text for the nested engines is built during the run, as
 * the month names can change with the document. Initialization must come first, because it sets
 * the layout that the run needs. A consistency check ends after the format check.
 */
#include "vel/validation/date/date_validation_engine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tavex::vel::validation {
namespace {

wchar_t separatorNamed(std::wstring_view name) {
  constexpr std::pair<std::wstring_view, wchar_t> kSeparators[] = {
      {L"Null", 0}, {L"Dash", L'-'}, {L"Slash", L'/'}, {L"Dot", L'.'}, {L"Space", L' '}};
  for (const auto& [known, separator] : kSeparators) {
    if (known == name) return separator;
  }
  throw std::runtime_error("Bad separator type");
}

bool contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
  return std::ranges::find(texts, text) != texts.end();
}

template <typename Visit>
void forEachField(Document& document, const Labels& labels, Visit visit) {
  for (const std::wstring& label : labels) {
    for (int id : document.getFields(label)) visit(document.getField(id));
  }
}

}  // namespace

// Puts input fields back as they were when it goes out of scope.
class DateValidationEngine::SavedInputs {
 public:
  explicit SavedInputs(Document& document) : fields_(document.getFields()) {}
  SavedInputs(const SavedInputs&) = delete;
  ~SavedInputs() {
    for (auto& [position, original] : originals_) fields_[position] = std::move(original);
  }

  void save(size_t position) { originals_.emplace_back(position, fields_[position]); }

  // Puts back, and forgets, the fields that no engine has accepted.
  void restoreUnchecked() {
    std::erase_if(originals_, [&](const auto& saved) {
      Field& field = fields_[saved.first];
      const bool isUnchecked = field.getConfidence() == kUncheckedConfidence;
      if (isUnchecked) field = saved.second;
      return isUnchecked;
    });
  }

 private:
  std::vector<Field>& fields_;
  // Positions rather than pointers, because the format check adds output fields and may move the
  // vector's storage. They stay right as long as fields are only appended.
  std::vector<std::pair<size_t, Field>> originals_;
};

void DateValidationEngine::initialize(const Configuration& configuration,
                                      const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  readLabelPairs(keys);
  readAlternatives(keys);
  canValidate_ = keys.flag(L".CanValidate");

  const DateFormat* format = DateFormat::find(keys.text(L".Format"));
  if (!format) throw std::runtime_error("Unsupported date format");
  isTrailingOK_ = keys.flag(L".IsTrailingOK");
  const std::wstring separator = keys.text(L".Separator");
  // A lone year has nothing to separate, so its configured separator is ignored.
  layout_.emplace(*format, separatorNamed(format->name == L"YYYY" ? L"Null" : separator));

  fixBadSeparators_ = keys.flag(L".FixBadSeparators");
  readDebugKeys(keys);
}

void DateValidationEngine::readAlternatives(const EngineSection& keys) {
  const Texts alternatives = keys.list(L".Alternatives");
  const Texts replacements = keys.list(L".Replacements");
  if (alternatives.size() != replacements.size()) {
    fail("Alternatives and replacements size must match");
  }

  alternatives_.clear();
  replacements_.clear();
  for (size_t i = 0; i < alternatives.size(); ++i) {
    // An empty alternative is dropped together with its replacement, which keeps the two lists
    // parallel. An empty replacement means that the alternative's own text is the output.
    if (alternatives[i].empty()) continue;
    alternatives_.push_back(alternatives[i]);
    replacements_.push_back(replacements[i].empty() ? alternatives[i] : replacements[i]);
  }
  isAlternativeExactMatch_ = keys.optionalFlag(L".IsAlternativeExactMatch");
}

const DateLayout& DateValidationEngine::layout() const {
  if (!layout_) throw std::runtime_error("Bad date format");
  return *layout_;
}

// The months must be chosen before the format check, whose pattern contains them, and the repairs
// must come before the rewrite, which reads characters by position. The saved inputs are put back
// on each way out, the early return included.
void DateValidationEngine::run(Document& document, bool consistencyCheck) {
  log(L"Validating document");
  SavedInputs replacedInputs(document);
  handleAlternatives(document, consistencyCheck, replacedInputs);
  handleSpecialAbbreviations(document);
  initializeMonthConventions(document);
  validateNativeFormat(document, consistencyCheck);
  if (consistencyCheck) return;

  if (IS_ENFORCE_EXPECTED_FORMAT && fixBadSeparators_) repairOutputs(document);
  if (IS_ENFORCE_ISO_8601 && (fixBadSeparators_ || isValid_)) rewriteOutputs(document);
}

// Output fields are added by the format check alone, so that each input gets exactly one. An input
// with another output label therefore carries its replacement only until the run ends.
void DateValidationEngine::handleAlternatives(Document& document, bool consistencyCheck,
                                              SavedInputs& replacedInputs) {
  if (alternatives_.empty()) return;
  for (size_t position = 0; Field & field : document.getFields()) {
    if (contains(inLabels_, field.getLabel()) && !contains(outLabels_, field.getLabel())) {
      // Saved before the confidence is reset, so that the original confidence comes back too.
      // After the list engine has run, a confidence still at this mark tells which inputs it did
      // not accept.
      replacedInputs.save(position);
      field.setConfidence(kUncheckedConfidence);
    }
    ++position;
  }

  // An exact match asks for 1.0; otherwise 0.7 lets a near match count.
  std::wstring xml =
      getListEngineConfigXml(inLabels_, alternatives_, replacements_,
                             isAlternativeExactMatch_ ? L"1.0" : L"0.7", consistencyCheck);
  alternativesEngine_.configured(std::move(xml), debug_).validate(document, consistencyCheck);
  // Inputs without a match need their own values and confidences back before the format check
  // reads them.
  replacedInputs.restoreUnchecked();
}

void DateValidationEngine::handleSpecialAbbreviations(Document& document) const {
  if (!layout().has(DatePart::kDoubleMonthName)) return;
  forEachField(document, inLabels_,
               [](Field& field) { field.setValue(shortenBilingualMonths(field.getValue())); });
}

void DateValidationEngine::initializeMonthConventions(const Document& document) {
  const std::vector<int> countries = document.getFields(L"CountryShort");
  // No country, or more than one, falls back to the conventions for USA.
  months_ = &MonthConventions::of(
      countries.size() == 1 ? document.getField(countries.front()).getValue() : L"USA");
  monthNames_.assign(months_->monthNames.begin(), months_->monthNames.end());
  monthRegex_ = months_->monthRegex;
  doubleMonthRegex_ = monthRegex_ + L"....";  // The join, and the second name.
}

void DateValidationEngine::validateNativeFormat(Document& document, bool consistencyCheck) {
  log(L"Validating document (native format)");
  if (consistencyCheck) {
    forEachField(document, inLabels_,
                 [&](Field& field) { field.setValue(getPaddedValue(field.getValue())); });
  }

  RegexValidationEngine& engine =
      formatEngine_.configured(getRegexEngineConfigXml(consistencyCheck), debug_);
  engine.validate(document, consistencyCheck);
  // While bad separators are being fixed this stays false, as the repairs still have to settle the
  // outcome; without input labels it is false as well.
  isValid_ = !fixBadSeparators_ && !inLabels_.empty() && engine.getIsValid();
  log(isValid_ ? L"Validation succeeds" : L"Validation fails",
      fixBadSeparators_ ? L" (fixing bad value - cannot tell yet)" : L"");
}

// Goes from the mildest repair to the hardest: separators alone, then the whole format, then
// emptying the value. A forced date keeps its new value but still goes to rejectField, just as an
// emptied one does.
void DateValidationEngine::repairOutputs(Document& document) {
  log(L"Fixing separators");
  for (size_t i = 0; i < outLabels_.size(); ++i) {
    const std::vector<int> outputs = document.getFields(outLabels_[i]);
    recordLabelVerdict(i, !outputs.empty());

    for (int id : outputs) {
      Field& field = document.getField(id);
      if (isAlternativeReplacement(field.getValue())) continue;
      if (isAlreadyRewritten(field.getValue())) {
        if (field.getConfidence() < kValidatedConfidence) rejectField();
        continue;
      }
      // Comes before fixSeparators, which refuses a value that is one character short.
      widenShortMonthName(field);
      if (fixSeparators(field)) continue;
      if (!forceExpectedFormat(field)) field.setValue(L"");
      rejectField();
    }
  }
}

void DateValidationEngine::rewriteOutputs(Document& document) {
  forEachField(document, outLabels_, [&](Field& field) {
    if (isAlternativeReplacement(field.getValue()) || isAlreadyRewritten(field.getValue())) return;
    if (field.getConfidence() <= 0) {
      field.setValue(L"");
      return;
    }
    widenShortMonthName(field);
    // An empty value, such as one that repairOutputs gave up on and rejected, is not rejected
    // again.
    if (forceIso8610Format(field) || field.getValue().empty()) return;

    // Only a high confidence got this value past the format check.
    field.setValue(L"");
    rejectField();
  });
}

bool DateValidationEngine::isAlternativeReplacement(const std::wstring& value) const {
  return contains(replacements_, value);
}

// The result of an earlier run, which reading by the layout would scramble.
bool DateValidationEngine::isAlreadyRewritten(const std::wstring& value) const {
  // With YYYYMMDD and dashes "2020-01-05" fits the layout and is read as usual, with the same
  // result. "2020-XX-XX" does not fit, since X stands where digits belong, and is left alone.
  return isIso8601Form(value) && !layout().fits(value);
}

}  // namespace tavex::vel::validation
