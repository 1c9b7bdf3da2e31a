/*
 * Turns the written form of a template into items with a least and greatest count and a set of
 * characters. A line template is cut into alternatives, each loaded by itself and paired with the
 * next label, and the admitted sets are united upwards from item to alternative to line. Text that
 * is empty or starts with the run item is kept as a single alternative without a label.
 */
#include "engine/text/recognition/templates/line_template.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/records/field_template.h"
#include "engine/records/text_line.h"

namespace eqpx::textread {
namespace {

constexpr int kMaxItems = 1638;
constexpr int kAnyLength = 999999;

struct CharRange {
  std::string_view text;
  CharSet members;
};

constexpr CharRange kRanges[] = {{"A-Z", kCapitals},
                                 {"a-z", kSmallLetters},
                                 {"A-z", kCapitals | kSmallLetters},
                                 {"0-9", kDigits}};

CharSet parse_class(std::string_view written) {
  String text;
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '`' && i + 1 < written.size()) ++i;
    text += written[i];
  }
  CharSet members;
  for (const CharRange& range : kRanges) {
    if (const size_t at = text.find(range.text); at != text.npos) {
      members = members | range.members;
      // The placeholder keeps the neighbours apart: taking A-Z out of "aA-Z-z" altogether would
      // leave "a-z", a range that nobody wrote. Other spans, such as B-D, stand for their three
      // characters.
      text.replace(at, range.text.size(), 1, kUnknownGlyph);
    }
  }
  std::erase(text, kUnknownGlyph);
  return members | CharSet(text);
}

// Cuts the first label off `labels`. Once they run out the result is empty, so surplus
// alternatives stay unlabelled.
std::string_view take_label(std::string_view& labels) {
  const std::string_view label = labels.substr(0, labels.find(';'));
  labels.remove_prefix(std::min(label.size() + 1, labels.size()));
  return label;
}

}  // namespace

field_template_type load_field_template(std::string_view codes) {
  field_template_type loaded;
  if (codes.empty()) loaded.items.push_back({1, kAnyLength, CharSet::range(' ', '\xFF')});
  for (size_t at = 0; count_of(loaded.items) < kMaxItems;) {
    const size_t colon = codes.find(':', at);
    const size_t open = codes.find('[', at);
    // A malformed item ends the loading, and the items before it are kept.
    if (open == codes.npos || colon > open) break;
    const size_t length = find_class_end(codes.substr(open + 1));
    if (length == codes.npos) break;
    const std::string_view written = codes.substr(open + 1, length);
    loaded.items.push_back({std::clamp(parse_int(codes.substr(at)), 0, kMaxLineChars),
                            parse_int(codes.substr(colon + 1)), parse_class(written)});
    // Steps over both brackets: in "1:1[.]" `open` is 3 and `length` 1, so the next item starts at
    // 6.
    at = open + length + 2;
  }
  for (const field_template_item_type& item : loaded.items) {
    loaded.allowed = loaded.allowed | item.allowed;
    // Must count the same items as mark_positions in template_fit.cpp, which makes one entry for
    // each required character.
    if (!item.is_fixed_space()) loaded.required += item.min;
  }
  return loaded;
}

LineTemplate load_line_template(std::string_view text, std::string_view labels) {
  const SingleByteText converted = utf8_to_single_byte(text);
  std::string_view codes = converted.codes;
  LineTemplate loaded;
  loaded.is_free_text = codes.empty() || codes.starts_with(kRunItem);
  if (loaded.is_free_text) {
    loaded.alternatives.push_back(load_field_template(codes));
  } else {
    while (!codes.empty()) {
      const std::string_view alternative = take_template_alternative(codes);
      loaded.alternatives.push_back(load_field_template(alternative));
      loaded.alternatives.back().label = take_label(labels);
      loaded.alternatives.back().is_run = alternative.starts_with(kRunItem);
    }
  }
  loaded.text = converted;
  for (const field_template_type& alternative : loaded.alternatives) {
    loaded.allowed = loaded.allowed | alternative.allowed;
  }
  return loaded;
}

}  // namespace eqpx::textread
