/*
 * Merges two documents field by field, matching fields by label. A label that the target lacks is
 * added; for one that both hold, the accents are restored first, then the confidences decide whose
 * value stays, and agreement may raise the confidence at the end. When the target turns out to be
 * the zone's document, the two are exchanged beforehand. Hyphenated first names are repaired last,
 * on the merged result.
 */
#include "vel/document/consolidation/document_consolidator.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "jnx/utilities/edit_distance.h"
#include "jnx/utilities/letters.h"
#include "vel/document/consolidation/restoration.h"
#include "vel/document/conversions.h"

namespace tavex::vel::document {
namespace {

using jnx::utilities::equalsIgnoringCase;
using jnx::utilities::toUpper;

constexpr float kMatchConfidence = 1.0f;
// For agreement with a doubtful source, such as a zone value that failed its check digit.
constexpr float kDoubtfulMatchConfidence = 0.97f;
constexpr float kDoubtfulFrom = 0.2f;
constexpr float kDoubtfulBelow = 0.3f;
// For a printed value whose accents the zone bears out, and for one whose accents were guessed.
constexpr float kConfirmedAccentsConfidence = 0.99f;
constexpr float kRestoredAccentsConfidence = 0.2f;

// The id of the field with this label, if there is one. `role` names the document in the error.
std::optional<int> onlyFieldLabelled(const Document& document, const std::wstring& label,
                                     const std::string& role) {
  const std::vector<int> ids = document.getFields(label);
  if (ids.size() > 1) {
    throw std::runtime_error("DocumentConsolidator::mergeFields - multiple " + role +
                             " fields for label (" + lowBytes(label) +
                             ") not allowed with single-label option");
  }
  return ids.empty() ? std::nullopt : std::optional(ids.front());
}

struct Merge {
  std::wstring country;
  bool take_source_location;
  bool confirm_matches;

  int pageFor(const Field& source) const {
    return take_source_location && source.getPageIndex() == 0 ? 1 : source.getPageIndex();
  }

  void add(const Field& source, Document& target) const {
    target
        .addField(source.getPageIndex(), source.getRectangle(), source.getLabel(),
                  source.getValue(), source.getConfidence())
        .setPageIndex(pageFor(source));
  }

  // The order matters. Restoring accents comes first and, if it succeeds, keeps the source's plain
  // spelling from replacing the value. Agreement is tested before overwrite, after which the
  // values would be equal in any case. A tie in confidence goes to the source, and an empty target
  // takes a non-empty source value whatever the confidence. For example, equal texts with source
  // 0.25 and target 0.1 are overwritten to 0.25, then set to 0.97 if matches are confirmed.
  void settle(const Field& source, Field& target) const {
    const bool restored = DocumentConsolidator::handleSpecialCharacter(country, source, target);
    const bool agree = confirm_matches && equalsIgnoringCase(source.getValue(), target.getValue());
    const bool prefer_source = !restored && source.getConfidence() >= target.getConfidence();
    if (prefer_source || (target.getValue().empty() && !source.getValue().empty())) {
      overwrite(source, target);
    }
    if (agree && target.getConfidence() < kMatchConfidence) {
      const bool doubtful =
          source.getConfidence() >= kDoubtfulFrom && source.getConfidence() < kDoubtfulBelow;
      target.setConfidence(doubtful ? kDoubtfulMatchConfidence : kMatchConfidence);
    }
  }

  void overwrite(const Field& source, Field& target) const {
    if (take_source_location) {
      target.setPageIndex(pageFor(source));
      target.setRectangle(source.getRectangle());
    }
    // Measured before setValue, since afterwards both texts would be the same and the difference
    // 0.
    target.setDifference(
        DocumentConsolidator::computeDifference(source.getValue(), target.getValue()));
    target.setValue(source.getValue());
    target.setConfidence(source.getConfidence());
  }
};

Field* lastFieldLabelled(Document& document, std::wstring_view label) {
  Field* last = nullptr;
  for (Field& field : document.getFields()) {
    if (field.getLabel() == label) last = &field;
  }
  return last;
}

}  // namespace

void DocumentConsolidator::mergeFields(Document& source, Document& target, bool single_label,
                                       bool take_source_location, bool confirm_matches) {
  if (!single_label) {
    throw std::runtime_error(
        "DocumentConsolidator::mergeFields - Multi-label documents not implemented");
  }
  // An exchange swaps the contents, not the references, so the merged result is in the caller's
  // `target` either way.
  handleMRZDocument(source, target);
  mergeFieldsInto(source, target, take_source_location, confirm_matches);
}

void DocumentConsolidator::mergeFieldsInto(const Document& source, Document& target,
                                           bool take_source_location, bool confirm_matches) {
  const Merge merge{getCountry(target), take_source_location, confirm_matches};
  for (const Field& field : source.getFields()) {
    // Called for its exception alone: a label that stands twice in the source ends the merge here.
    onlyFieldLabelled(source, field.getLabel(), "input");
    if (const std::optional<int> id = onlyFieldLabelled(target, field.getLabel(), "output")) {
      merge.settle(field, target.getField(*id));
    } else {
      merge.add(field, target);
    }
  }
  // Runs after the loop because each of the three name fields may have come from either document.
  fixHyphenInNameFields(target);
}

bool DocumentConsolidator::handleMRZDocument(Document& source, Document& target) {
  const std::vector<Field>& fields = target.getFields();
  const bool target_is_zone = std::any_of(fields.begin(), fields.end(), [](const Field& field) {
    return field.getLabel().find(L"MRZ") != std::wstring::npos && field.getPageIndex() != -1;
  });
  if (target_is_zone) std::swap(source, target);
  return target_is_zone;
}

// An empty country matches no special character rule, but accents that the print itself shows are
// still restored.
std::wstring DocumentConsolidator::getCountry(const Document& document) {
  const Field* country = document.findField(L"CountryShort");
  return country == nullptr ? std::wstring() : country->getValue();
}

// The source gives the zone's spelling, the target the print. "MUELLER" beside "Müller" rebuilds
// "Müller", which confirms the print at 0.99. Beside "MULLER" with country "DEU" it rebuilds
// "MÜLLER", which replaces the print at 0.2. A rebuilt text shorter than the print is refused: a
// zone that ends at "MUELLER" must not cut "Müller-Lüders" down to "Müller".
bool DocumentConsolidator::handleSpecialCharacter(std::wstring_view country, const Field& source,
                                                  Field& target) {
  std::optional<std::wstring> rebuilt =
      restoreSpecialCharacters(country, source.getValue(), target.getValue());
  if (!rebuilt || rebuilt->size() < target.getValue().size()) return false;
  target.setConfidence(*rebuilt == target.getValue() ? kConfirmedAccentsConfidence
                                                     : kRestoredAccentsConfidence);
  target.setValue(std::move(*rebuilt));
  return true;
}

float DocumentConsolidator::computeDifference(std::wstring_view a, std::wstring_view b) {
  // Two empty texts would otherwise divide 0 by 0. "Meier" and "MEYER" differ in one of five
  // letters, which gives 0.2.
  if (a.empty() && b.empty()) return 0;
  return static_cast<float>(levenshteinDistance(toUpper(a), toUpper(b))) /
         static_cast<float>(std::max(a.size(), b.size()));
}

unsigned DocumentConsolidator::levenshteinDistance(std::wstring_view a, std::wstring_view b) {
  return jnx::utilities::editDistance(a, b);
}

void DocumentConsolidator::fixHyphenInNameFields(Document& document) {
  const Field* full = lastFieldLabelled(document, L"FullName");
  Field* first = lastFieldLabelled(document, L"FirstName");
  const Field* middle = lastFieldLabelled(document, L"MiddleName");
  if (full == nullptr || first == nullptr || middle == nullptr) return;

  // Without a space, find gives npos and the whole name is taken. Full name "Anna-Maria Schmidt",
  // first name "Anna" and middle name "Maria" make the first name "Anna-Maria"; the comparison is
  // exact, letter case included.
  std::wstring first_word = full->getValue().substr(0, full->getValue().find(L' '));
  if (first_word != first->getValue() + L'-' + middle->getValue()) return;
  first->setValue(std::move(first_word));
  // Must come after setValue, because removal moves the fields and `first` and `middle` no longer
  // point at theirs. Comparing addresses works since removeFieldsIf tests all fields before it
  // moves one.
  document.removeFieldsIf([middle](const Field& field) { return &field == middle; });
}

}  // namespace tavex::vel::document
