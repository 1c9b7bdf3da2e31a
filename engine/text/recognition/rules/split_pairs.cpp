/*
 * Decides between a box read as a whole and the same box read in pieces, by looking up the text of
 * the pieces in fixed tables. The losing side gets a confidence of 0, so that a later comparison
 * of confidences picks the other.
 */
#include "engine/text/recognition/rules/split_pairs.h"

namespace eqpx::textread {
namespace {

struct Split {
  std::string_view pieces;
  char whole;
};

// Of several entries for the same pieces, the first that is admitted counts.
constexpr Split split_pair_table[] = {
    {"t)", 'b'}, {"E!", 'e'}, {"(j", 'd'}, {"(!", 'e'}, {"[!", 'n'}, {"!!", 'h'}, {"lf", 'V'},
    {"|1", 'a'}, {"L1", 'U'}, {"[)", 'D'}, {"fe", 'e'}, {"(1", 'd'}, {"()", 'O'}, {"1D", 'D'},
    {"tj", 'b'}, {"C1", 'd'}, {"[1", 'd'}, {"n)", 'm'}, {"n1", 'm'}, {"n,", 'm'}, {"[.", 'r'},
    {"!)", 'r'}, {"i-", 'r'}, {";,", 'r'}, {"!-", 'r'}, {";-", 'r'}, {"--", 'e'}, {"-)", 'e'},
    {"|j", 'u'}, {"(;", 'C'}, {"(:", 'C'}, {"|>", 'b'}, {"|)", 'P'}, {"1J", 'D'}, {"LJ", 'U'},
    {"||", 'U'}, {"||", 'N'}, {"||", 'V'}, {"||", 'U'}, {"||", '0'}, {"11", '0'}, {")(", 'X'},
    {"||", 'M'}, {"||", '#'}, {"||", 'A'}, {"||", 'W'}, {"||", 'R'}, {"|C", 'K'},
};

constexpr Split split_triple_table[] = {
    {"(:)", 'O'}, {"[:)", 'D'}, {"[[i", 'm'}, {"!!!", 'm'}, {"II)", 'm'},
    {"!||", 'm'}, {"|||", 'm'}, {"|-j", 'm'}, {"|||", 'M'}, {"[|j", 'm'},
};

constexpr Split keep_pieces_table[] = {{"AX", 'M'}, {"ar", 'w'}, {"44", 'H'}, {"ff", 'H'}};

// Exchanges the scores along with the characters, so that the two stay in agreement; the
// confidence is left as it is. Both characters must be in the alphabet, as they index the scores,
// and a lead above 0.25 is not overturned.
void promote_runner_up(char_candidate_type& record, const Alphabet& alphabet) {
  constexpr double kMostLead = 0.25;
  if (record.confidence > kMostLead) return;
  if (!alphabet.has(record.character) || !alphabet.has(record.runner_up)) return;
  std::swap(record.scores[alphabet.output_of(record.character)],
            record.scores[alphabet.output_of(record.runner_up)]);
  std::swap(record.character, record.runner_up);
}

}  // namespace

void merge_split_char_pairs(char_candidate_type& whole, Chars& pieces,
                            const Repertoire& repertoire) {
  const String text = written_text(pieces);
  using Table = std::span<const Split>;
  const Table table = pieces.size() == 2 ? Table(split_pair_table) : Table(split_triple_table);
  const auto known = std::ranges::find_if(table, [&](const Split& split) {
    return split.pieces == text && repertoire.admits(split.whole);
  });
  // Only the first admitted entry is compared: if U is admitted, "||" supports a U and nothing
  // else, even when the whole reads as an N.
  if (known != table.end() &&
      (known->whole == whole.character || known->whole == whole.runner_up)) {
    for (char_candidate_type& piece : pieces) {
      piece.confidence = 0;
      piece.scores.fill(0);
    }
    if (known->whole != whole.character) promote_runner_up(whole, repertoire.alphabet);
  }

  for (const Split& split : keep_pieces_table) {
    if (split.pieces != text || split.whole != whole.character) continue;
    if (!repertoire.admitted.has_all(text)) continue;
    // For a w of 0.6 over the pieces a of 0.4 and r of 0.7, the pieces end at 0.6 and 0.7 and the
    // w at 0.
    for (char_candidate_type& piece : pieces) {
      piece.confidence = std::max(piece.confidence, whole.confidence);
    }
    whole.confidence = 0;
  }
}

}  // namespace eqpx::textread
