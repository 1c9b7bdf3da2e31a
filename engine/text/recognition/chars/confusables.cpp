/*
 * Fits a network's labels to the characters a template admits, using the table of look-alike
 * pairs. mark_allowed_alphabet works out which outputs count and which hand their score to
 * another, and fold_scores applies that result to a record. map_char_to_template then replaces a
 * winner that is still not admitted, and may settle O against 0 by width. The order of the table
 * matters wherever the first matching pair is taken.
 */
#include "engine/text/recognition/chars/confusables.h"

namespace eqpx::textread {
namespace {

char admitted_look_alike(char c, const CharSet& admitted) {
  if (admitted.has(c)) return c;
  // The first pair that fits wins: where both O and o are admitted but 0 is not, 0 becomes O.
  for (const CharPair& pair : confusable_pairs) {
    if (c == pair.first && admitted.has(pair.second)) return pair.second;
    if (c == pair.second && admitted.has(pair.first)) return pair.first;
  }
  return c;
}

}  // namespace

AdmittedOutputs mark_allowed_alphabet(const Alphabet& alphabet, const CharSet& admitted) {
  AdmittedOutputs outputs;
  outputs.partner.fill(kNoOutput);
  for (int k = 0; k < alphabet.size(); ++k) outputs.admitted[k] = admitted.has(alphabet[k]);

  const auto let_stand_in = [&](char stand_in, char wanted) {
    if (!admitted.has(wanted) || !alphabet.has(stand_in)) return;
    const int output = alphabet.output_of(stand_in);
    // For a class of digits, the output for O counts as well. If the network also knows 0, that
    // output becomes its partner; if not, O keeps its score and is turned into 0 later.
    outputs.admitted[output] = true;
    // A bar may be any of several characters, so it keeps its score until the context decides.
    if (alphabet.has(wanted) && !admitted.has(stand_in) && stand_in != '|' && wanted != '|') {
      outputs.partner[output] = alphabet.output_of(wanted);
    }
  };
  for (const CharPair& pair : confusable_pairs) {
    let_stand_in(pair.second, pair.first);
    let_stand_in(pair.first, pair.second);
  }

  // Going backwards leaves the lowest such output in first and the next in second. If there is
  // just one, both name it.
  for (int k = alphabet.size() - 1; k >= 0; --k) {
    if (!outputs.admitted[k] || outputs.partner[k] != kNoOutput) continue;
    outputs.second = outputs.empty() ? k : outputs.first;
    outputs.first = k;
  }
  return outputs;
}

void fold_scores(char_candidate_type& record, const Alphabet& alphabet,
                 const AdmittedOutputs& outputs) {
  auto& scores = record.scores;
  for (int k = 0; k < alphabet.size(); ++k) {
    const int partner = outputs.partner[k];
    // O at 0.7 and 0 at 0.2 leave 0.7 on the 0. A partner is itself admitted and so has none of
    // its own, which makes the order of the outputs irrelevant.
    if (partner != kNoOutput) scores[partner] = std::max(scores[partner], scores[k]);
    if (partner != kNoOutput || !outputs.admitted[k]) scores[k] = 0;
  }
  Ranking ranking = record.rank(alphabet);
  // When no admitted output scored at all, the ranking could name one that is not admitted, so the
  // first two that are stand in.
  if (ranking.best_score == 0) ranking.best = outputs.first, ranking.second = outputs.second;
  take_ranking(record, alphabet, ranking);
}

char map_confusable_char(char c, const Alphabet& alphabet) {
  if (alphabet.has(c)) return c;
  // Only the first pair with `c` as its second member is tried: 'I' can become '|', but not '1'.
  const CharPair* pair = std::ranges::find(confusable_pairs, c, &CharPair::second);
  return pair != std::end(confusable_pairs) && alphabet.has(pair->first) ? pair->first : c;
}

char round_char_by_width(const char_candidate_type& record, int zero_width_percent) {
  // With a limit of 70, a box 18 wide and 30 high is at 60 percent, so its O becomes 0.
  if (record.character == 'O' && record.width_percent() <= zero_width_percent) return '0';
  if (record.character == '0' && record.width_percent() >= zero_width_percent) return 'O';
  return record.character;
}

void map_char_to_template(char_candidate_type& record, const CharSet& admitted,
                          const Alphabet& alphabet, int zero_width_percent) {
  // A look-alike that stands in is final: only an admitted O or 0 is weighed by its width.
  if (!admitted.has(record.character)) {
    record.character = admitted_look_alike(record.character, admitted);
    return;
  }
  if (zero_width_percent <= 0 || !admitted.has_all("O0") || !alphabet.has('O')) return;
  const char decided = round_char_by_width(record, zero_width_percent);
  if (decided == record.character) return;
  if (alphabet.has('0')) {
    // The scores change places too, so that a later ranking does not bring the old character back.
    std::swap(record.scores[alphabet.output_of('O')], record.scores[alphabet.output_of('0')]);
  }
  record.character = decided;
  // An O may have stood for a small o; the flag must not outlast the decision.
  record.lower_case = false;
}

}  // namespace eqpx::textread
