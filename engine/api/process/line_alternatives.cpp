/*
 * Cuts the stored text lines of a page side down to one reading for each field whose label carries
 * a "::" suffix. The list is loaded from the side's results, each such line is weighed against the
 * reading its field holds so far, and the shortened list is saved back. Templates and lengths are
 * compared first, and the number of doubtful characters decides what is left. Since readings meet
 * in pairs in list order, that order can affect which one stays.
 */
#include "engine/api/process/line_alternatives.h"

#include "engine/records/field_template.h"
#include "engine/records/results/stored_lists.h"
#include "engine/text/recognition/reading_quality.h"

namespace eqpx {
namespace {

// Templates are told apart by how they begin: the first form takes free text, the second starts
// with a single character from a set.
constexpr std::string_view kFreeText = "1:9999";
constexpr std::string_view kOneCharacter = "1:1[";

// A fixed reading may differ from a free one in one character out of so many.
constexpr int kCharactersPerEdit = 5;

// Gives "DOB" for "DOB::2", and nothing for a label without the mark.
std::optional<String> field_name(const text_line_type& line) {
  const size_t end = line.label.find("::");
  return end == String::npos ? std::nullopt : std::optional(line.label.substr(0, end));
}

// Whether the text has fewer characters than each of its template's alternatives needs. Free text
// is too short when it is empty.
bool is_too_short(const text_line_type& line) {
  std::string_view rest = line.field_template;
  if (rest.starts_with(kFreeText)) return line.text.empty();
  for (;;) {
    const size_t end = rest.find("];1:");
    const std::string_view alternative = rest.substr(0, end);
    size_t needed = 0;
    // Counts the single-character places in this alternative. For 1:1[A]1:1[B];1:1[C] the first
    // needs two characters and the second one, so a text of one character is long enough.
    for (size_t at = 0; (at = alternative.find(kOneCharacter, at)) != rest.npos; ++at) ++needed;
    if (needed <= line.text.size()) return false;
    if (end == rest.npos) return true;
    // Drops the closing bracket too, so the same separator isn't found again, while the next
    // alternative keeps its first place whole.
    rest.remove_prefix(end + 1);
  }
}

// The fewest differences after dropping at most one character; none if that cannot even the
// lengths.
std::optional<int> edits_between(std::string_view longer, std::string_view shorter) {
  if (longer.size() < shorter.size()) std::swap(longer, shorter);
  const int dropped = count_of(longer) - count_of(shorter);
  if (dropped > 1) return std::nullopt;

  // Starts by dropping the first character, and moves the drop along.
  int differences = 0;
  // For "1234" and "124" this compares "234" with "124" and finds 2 differences.
  for (size_t i = 0; i < shorter.size(); ++i) differences += longer[i + dropped] != shorter[i];
  int fewest = differences;
  for (size_t i = 0; i < shorter.size(); ++i) {
    // Moving the drop one place on changes the comparison at i alone. In the example the count
    // goes from 2 to 1 and then 0, so the result is 1, the dropped character. With equal lengths
    // both terms are the same and the count stays put.
    differences += (longer[i] != shorter[i]) - (longer[i + dropped] != shorter[i]);
    fewest = std::min(fewest, differences);
  }
  return dropped + fewest;
}

bool should_replace(const text_line_type& kept, const text_line_type& rival) {
  // Applies when the free reading came first. The fixed one then wins or loses by its edits alone,
  // whatever the confidences.
  if (kept.field_template.starts_with(kFreeText) &&
      rival.field_template.starts_with(kOneCharacter)) {
    if (const std::optional<int> edits = edits_between(kept.text, rival.text)) {
      // Rounds down: a shorter text of 4 characters allows no edit, one of 10 allows 2. Texts
      // whose lengths differ by more than one go on to the tests below.
      return *edits <= std::min(count_of(kept.text), count_of(rival.text)) / kCharactersPerEdit;
    }
  }
  // The rival is tested first, so when both are too short the kept line stays.
  if (is_too_short(rival)) return false;
  if (is_too_short(kept)) return true;
  return is_better_recognition(std::min(field_template_min_length(kept.field_template),
                                        field_template_min_length(rival.field_template)),
                               count_low_confidence_chars(kept.text, kept.char_conf),
                               count_low_confidence_chars(rival.text, rival.char_conf));
}

}  // namespace

void merge_text_line_alternatives(SettingsStore& store, PageSide side) {
  text_line_list_type list = CFindText_LoadResults(store, results_bag(side));
  if (std::ranges::none_of(list.lines,
                           [](const auto& line) { return field_name(line).has_value(); }))
    return;

  Vector<text_line_type> merged;
  // Holds places in merged rather than pointers, which would go stale when the vector grows.
  Map<String, size_t> place_of_field;
  for (text_line_type& line : list.lines) {
    if (const std::optional<String> name = field_name(line)) {
      line.label = *name;
      // For the first line of a field, the size of merged is the place where the push below will
      // put it.
      const auto [place, is_first] = place_of_field.try_emplace(*name, merged.size());
      if (!is_first) {
        // The winner takes over the place of the line it replaces, so the order of the fields
        // stays that of their first readings.
        if (should_replace(merged[place->second], line)) merged[place->second] = std::move(line);
        continue;
      }
    }
    merged.push_back(std::move(line));
  }
  list.lines = std::move(merged);
  CFindText_SaveResults(store, results_bag(side), std::move(list));
}

}  // namespace eqpx
