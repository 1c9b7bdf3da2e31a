/*
 * Decides which marks a letter may carry by combining a fixed table of possible marks with the
 * line's own diacritic list. A mark must pass both, and the winning one must also reach a least
 * score of its own. Letters and marks are looked up as text, so the list has to keep its form of a
 * semicolon before each pair.
 */
#include "engine/text/recognition/language/diacritics.h"

namespace eqpx::textread {
namespace {

// A letter, then the marks that it can carry.
constexpr std::string_view diacritic_marks[] = {
    "A&'`^:v-~o(",  "a&'`^:v-~o(",  "C&'.v)", "c&'.v)", "D&v_",   "d&,_",       "E&'`.^:v-~(",
    "e&'`.^:v-~(",  "G&.v~)",       "g&.v~'", "H&_",    "h&_",    "I&'`.^:-~(", "i&'`.^:-~(",
    "K&)",          "k&)",          "L&',)/", "l&',)/", "N&'v~)", "n&'v~)",     "O&'`^:~\"/",
    "o&'`^:~\"/",   "R&'v",         "r&'v",   "S&'v)",  "s&'v)",  "T&v)",       "t&,)",
    "U&'`^:-~o(\"", "u&'`^:-~o(\"", "Y&':~",  "y&':~",  "Z&'.v",  "z&'.v",
};

struct MarkThreshold {
  char mark;
  double least_score;
};

constexpr MarkThreshold mark_thresholds[] = {
    {'^', 0.7}, {':', 0.2}, {'\'', 0.7}, {'`', 0.9}, {'v', 0.6}, {'.', 0.1}, {'o', 0.6}, {'"', 0.6},
    {'~', 0.3}, {',', 0.6}, {')', 0.7},  {'(', 0.9}, {'/', 0.6}, {'-', 0.6}, {'_', 0.6}, {'&', 0.0},
};

std::string_view marks_of(char letter) {
  for (std::string_view entry : diacritic_marks) {
    if (entry[0] == letter) return entry.substr(1);
  }
  return {};
}

bool is_clear(char mark, double score) {
  const MarkThreshold* row = std::ranges::find(mark_thresholds, mark, &MarkThreshold::mark);
  return row != std::end(mark_thresholds) && score >= row->least_score;
}

}  // namespace

bool lists_diacritic(std::string_view diacritic_list, char letter, char mark) {
  // The leading semicolon ties the letter to the start of an entry.
  return diacritic_list.find(String{';', letter, mark}) != diacritic_list.npos;
}

CharSet find_admitted_marks(const CharSet& admitted, std::string_view diacritic_list) {
  CharSet possible;
  for (std::string_view entry : diacritic_marks) {
    if (admitted.has(entry[0])) possible.add(entry.substr(1));
  }
  CharSet marks;
  const auto admit = [&](char mark) {
    if (possible.has(mark)) marks.add(mark);
  };
  admit(kNoMark);
  if (admitted.has('i')) admit('.');
  // Each semicolon is followed by a letter and a mark, so the mark is two places on. In ";A:;a:;"
  // the places 0 and 3 yield a mark, and the bound skips the closing semicolon.
  for (size_t at = 0; at + 2 < diacritic_list.size(); ++at) {
    if (diacritic_list[at] == ';') admit(diacritic_list[at + 2]);
  }
  return marks;
}

void settle_mark(char_candidate_type& record, std::string_view diacritic_list) {
  const char letter = record.character;
  const std::string_view marks = marks_of(letter);
  if (marks.empty() || diacritic_list.find(String{';', letter}) == diacritic_list.npos) {
    record.clear_mark();
    record.mark_scores.fill(0);
    return;
  }
  for (int k = 0; k < count_of(kMarkLabels); ++k) {
    const char mark = kMarkLabels[k];
    if (!is_one_of(mark, marks) || !lists_diacritic(diacritic_list, letter, mark)) {
      // Zeroing keeps the scores in step with kMarkLabels. kNoMark gets no exemption; the fallback
      // below restores it when no mark is clear.
      record.mark_scores[k] = 0;
    }
  }
  const Ranking ranking = argmax_scores(record.mark_scores);
  record.mark = kMarkLabels[ranking.best];
  record.mark_confidence = ranking.margin;
  if (is_clear(record.mark, ranking.best_score)) return;
  record.mark = kNoMark;
  // Adding 0.1 to the highest score puts kNoMark on top, so scores and mark agree. A '`' at 0.85
  // misses its 0.9, and kNoMark then gets 0.95.
  record.mark_confidence = record.mark_scores[kMarkLabels.find(kNoMark)] = ranking.best_score + 0.1;
}

}  // namespace eqpx::textread
