/*
 * These edits change what a line's records say and carry the scores along. take_ranking copies a
 * ranking into a record, and pick_best derives that ranking from the record's own scores. The
 * others overrule a reading: replace_char_candidate by exchanging two scores, choose_between_chars
 * by zeroing one, and replace_char_run by writing new characters over a stretch of the line.
 */
#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

String written_text(std::span<const char_candidate_type> chars) {
  String text;
  for (const char_candidate_type& record : chars) text += record.written();
  return text;
}

void take_ranking(char_candidate_type& record, const Alphabet& alphabet, const Ranking& ranking) {
  record.character = alphabet[ranking.best];
  record.runner_up = alphabet[ranking.second];
  record.best_score = ranking.best_score;
  record.confidence = ranking.margin;
}

void pick_best(char_candidate_type& record, const Alphabet& alphabet) {
  take_ranking(record, alphabet, record.rank(alphabet));
}

bool replace_char_candidate(char_candidate_type& record, const Repertoire& repertoire, char c) {
  const Alphabet& alphabet = repertoire.alphabet;
  if (!repertoire.admits(c) || !alphabet.has(record.character)) return false;
  // With an alphabet of capitals alone, 'a' is stored as 'A' with lower_case set, and written()
  // gives 'a' back.
  const char stored = alphabet.has(c) ? c : to_upper(c);
  if (alphabet.has(stored)) {
    // The new character inherits the old one's score, so if the old one ranked first, a later
    // ranking agrees with the edit.
    std::swap(record.scores[alphabet.output_of(record.character)],
              record.scores[alphabet.output_of(stored)]);
  } else if (is_lower(c)) {
    return false;
  }
  record.character = stored;
  record.lower_case = is_lower(c);
  return true;
}

void choose_between_chars(char_candidate_type& record, const Repertoire& repertoire, char preferred,
                          char rival, double margin) {
  if (!repertoire.can_score(preferred) || !repertoire.can_score(rival)) return;
  const Alphabet& alphabet = repertoire.alphabet;
  // With a margin of 0.2, a rival at 0.5 does not upset a preferred character at 0.4, since it
  // would need more than 0.6.
  const bool upset =
      record.score_of(rival, alphabet) > record.score_of(preferred, alphabet) + margin;
  record.scores[alphabet.output_of(upset ? preferred : rival)] = 0;
  record.lower_case = is_lower(upset ? rival : preferred);
  record.confidence = record.rank(alphabet).margin;
}

void replace_char_run(Chars& chars, int start, int length, std::string_view text,
                      double confidence) {
  // A line never grows past kMaxLineChars: replacing 2 records with 5 characters when one place is
  // free keeps 3, and the rest of the text is dropped.
  const int kept = std::min(count_of(text), length + kMaxLineChars - count_of(chars));
  const auto run_end = chars.begin() + start + length;
  if (kept < length) {
    chars.erase(run_end - (length - kept), run_end);
  } else if (kept > length) {
    // The records after the run move up, and each new one starts as the record that stood there;
    // past the end of the line, as the one before it.
    const int added = kept - length;
    const int copied = std::min(added, static_cast<int>(chars.end() - run_end));
    Chars block(run_end, run_end + copied);
    const char_candidate_type last = !block.empty()             ? block.back()
                                     : run_end != chars.begin() ? run_end[-1]
                                                                : char_candidate_type{};
    block.resize(added, last);
    for (char_candidate_type& record : block) record.confidence = confidence;
    chars.insert(run_end, block.begin(), block.end());
  }
  // Only the character is written here; a reused record keeps its box, scores and confidence.
  for (int i = 0; i < kept; ++i) chars[start + i].character = text[i];
}

}  // namespace eqpx::textread
