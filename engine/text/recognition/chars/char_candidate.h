// One character while its line is being read, and the edits that keep its scores in step with it.
#pragma once

#include <span>

#include "engine/core/geometry.h"
#include "engine/core/text.h"
#include "engine/records/text_line.h"
#include "engine/text/network/alphabets.h"
#include "engine/text/network/scores.h"
#include "engine/text/recognition/chars/char_set.h"

namespace eqpx::textread {

inline constexpr std::string_view kMarkLabels = kCharAlphabets[char_slot::kLatinDiacritic];
inline constexpr int kMaxLineOutputs = kMaxNetworkOutputs + count_of(symbol_network_characters);

// Its box is in pixels of the page.
struct char_candidate_type : Rect {
  char character = 0;
  char runner_up = 0;
  bool lower_case = false;  // A capital stands for its small letter.
  double confidence = 0;    // The best score's lead over the runner-up's.
  double best_score = 0;
  std::array<double, kMaxLineOutputs> scores{};  // By output of the line's alphabet.

  char mark = 0;  // The diacritic: kNoMark for none, 0 if never looked for.
  double mark_confidence = 0;
  std::array<double, kMarkLabels.size()> mark_scores{};

  double slant = 0;             // Degrees clockwise from the x axis: about -70 for a slash.
  double slant_confidence = 0;  // Roundness: near 0 for a straight stroke, 1 for a blob.
  int empty_rows = 0;
  int stroke_width = 1;

  Rect& box() { return *this; }
  const Rect& box() const { return *this; }

  // From the first row or column to the last: one less than the height and the width.
  int rise() const { return bottom - top; }
  int reach() const { return right - left; }

  int centre_x() const { return (left + right) / 2; }
  int width_percent() const { return 100 * width() / std::max(height(), 1); }

  bool is_space() const { return character == ' '; }
  bool is_straight_stroke() const { return slant_confidence < 0.055; }
  char written() const { return lower_case ? to_lower(character) : character; }

  double score_of(char c, const Alphabet& alphabet) const {
    return alphabet.has(c) ? scores[alphabet.output_of(c)] : 0;
  }
  Ranking rank(const Alphabet& alphabet) const {
    return argmax_scores(std::span(scores).first(alphabet.size()));
  }
  void clear_mark() { mark = kNoMark, mark_confidence = 1; }
};

using Chars = Vector<char_candidate_type>;

// Nothing is inserted into a line that has reached this.
inline bool is_full(const Chars& chars) { return count_of(chars) >= kMaxLineChars; }

// The text as it would be written.
String written_text(std::span<const char_candidate_type> chars);

// Takes the character, its score, the runner-up and the confidence from a ranking of the scores.
void take_ranking(char_candidate_type& record, const Alphabet& alphabet, const Ranking& ranking);
void pick_best(char_candidate_type& record, const Alphabet& alphabet);

// Makes the record read `c` by exchanging two scores; the confidence stays. A small letter that the
// alphabet lacks is stored as its capital. False, with nothing changed, unless `c` is admitted and
// the alphabet has the old character.
bool replace_char_candidate(char_candidate_type& record, const Repertoire& repertoire, char c);

// Zeroes the score of `rival` unless it leads by more than `margin`, and else that of `preferred`.
// The winner decides the case alone: the character stays.
void choose_between_chars(char_candidate_type& record, const Repertoire& repertoire, char preferred,
                          char rival, double margin);

// Writes `text` over `length` records from `start`. Records that have to be added get `confidence`.
void replace_char_run(Chars& chars, int start, int length, std::string_view text,
                      double confidence);

}  // namespace eqpx::textread
