/*
 * Compares the boxes with the template position by position and puts a weak filler before a box
 * that cannot stand for the prescribed mark. Boxes that can be split count with all their pieces,
 * so fillers go in only where even full splitting leaves the line short.
 */
#include "engine/text/recognition/templates/fillers.h"

namespace eqpx::textread {
namespace {

constexpr char kAnyChar = '*';
constexpr double kFillerConfidence = 0.1;

String punctuation_pattern(const field_template_type& alternative) {
  String pattern;
  for (const field_template_item_type& item : alternative.items) {
    char expected = kAnyChar;
    for (std::string_view mark : {"'", ",", "-", "."}) {
      if (item.min == 1 && item.max == 1 && item.allowed == CharSet(mark)) expected = mark[0];
    }
    pattern.append(item.min, expected);
  }
  return pattern;
}

// A box that may be split can hide the mark among its pieces, unless it is the mark itself.
bool accounts_for(const CharBox& box, char expected) {
  return expected == kAnyChar || (box.max_pieces() > 1) != (box.whole.character == expected);
}

CharBox filler_before(const CharBoxes& boxes, int index, char mark) {
  const char_candidate_type& next = boxes[index].whole;
  char_candidate_type record = next;
  record.character = record.runner_up = mark;
  record.scores.fill(0);
  record.confidence = kFillerConfidence;
  // Fills the gap between the neighbours; the rows are those of the next box, copied above.
  record.left =
      index > 0 ? boxes[index - 1].whole.right + 1 : std::max(next.left - next.reach(), 0);
  record.right = next.left - 1;
  return {record};
}

}  // namespace

void align_chars_to_field_template(CharBoxes& boxes, const field_template_type& alternative) {
  const String pattern = punctuation_pattern(alternative);
  int missing = count_of(pattern);
  for (const CharBox& box : boxes) missing -= box.max_pieces();
  // While characters are missing, the pieces of all boxes number fewer than the pattern, which
  // keeps `position` inside it. For the pattern "**.**" and four unsplittable digits, the filler
  // goes before the third.
  for (int index = 0, position = 0; index < count_of(boxes) && missing > 0; ++index) {
    if (!accounts_for(boxes[index], pattern[position])) {
      if (count_of(boxes) >= kMaxLineChars) return;
      boxes.insert(boxes.begin() + index, filler_before(boxes, index, pattern[position]));
      --missing;
    }
    position += boxes[index].max_pieces();
  }
}

}  // namespace eqpx::textread
