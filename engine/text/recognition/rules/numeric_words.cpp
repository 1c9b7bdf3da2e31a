/*
 * Swaps single characters where their neighbours show that a letter stands for a digit or a digit
 * for a letter. The passes share the same records and run in a fixed order, so each sees what the
 * earlier ones replaced: first ordinals, then zeros, then strays judged by their neighbours, and
 * last whole short words. Characters are replaced in place and no record is added or removed,
 * which keeps the spans handed to the visitors valid.
 */
#include "engine/text/recognition/rules/numeric_words.h"

namespace eqpx::textread {
namespace {

struct Substitutes {
  char character;
  // Order matters: on equal scores substitute() takes the candidate that comes first.
  std::string_view candidates;
};

constexpr Substitutes letter_digit_table[] = {
    {'H', "8"}, {'U', "0"}, {'D', "09"}, {'J', "30"}, {'Z', "2"},  {'C', "60"},
    {'B', "8"}, {'R', "8"}, {'b', "5"},  {'A', "4"},  {'Q', "90"}, {'G', "60"},
};

constexpr Substitutes digit_letter_table[] = {
    {'0', "OUDC"}, {'1', "I"},   {'2', "Z"}, {'3', "J"},   {'4', "A"},
    {'5', "Sb"},   {'6', "CGS"}, {'7', "T"}, {'8', "HBR"}, {'9', "DQ"},
};

struct ShortWord {
  std::string_view misread;
  std::string_view meant;
};

// Both texts of a pair must be equally long, as repair_short_word() indexes `meant` by the
// positions of the misread word. No `meant` is itself a `misread`, so a word is changed at most
// once.
constexpr ShortWord kShortWords[] = {{"3T", "ST"}, {"5T", "ST"}, {"BOI", "801"}, {"SOI", "501"}};

using Word = std::span<char_candidate_type>;

// Two spaces in a row yield an empty word, so a visitor must cope with one.
template <class Visitor>
void for_each_word(Chars& chars, Visitor visit) {
  for (auto first = chars.begin(); first != chars.end();) {
    const auto end = std::find_if(first, chars.end(), [](const auto& c) { return c.is_space(); });
    visit(Word(first, end));
    first = end == chars.end() ? end : end + 1;
  }
}

bool spells(Word word, std::string_view text) {
  return std::ranges::equal(word, text, {}, &char_candidate_type::character);
}

// As in "1OTH" and "IST".
void repair_ordinal(Word word, const Repertoire& repertoire) {
  constexpr std::string_view kLookAlikes = "OISB";
  constexpr std::string_view kMeant = "0158";
  if (word.size() < 3 || !(spells(word.last(2), "TH") || spells(word.last(2), "ST"))) return;
  const Word number = word.first(word.size() - 2);
  // The whole number is checked before any of it is changed, so "MONTH" stays as it is: M is
  // neither a digit nor a look-alike.
  for (const char_candidate_type& record : number) {
    if (!is_digit(record.character) && !is_one_of(record.character, kLookAlikes)) return;
  }
  for (char_candidate_type& record : number) {
    const size_t at = kLookAlikes.find(record.character);
    if (at != kLookAlikes.npos) replace_char_candidate(record, repertoire, kMeant[at]);
  }
}

void spread_zeros(Chars& chars, const Repertoire& repertoire) {
  const auto follow = [&](int index, int neighbour) {
    if (chars[index].character == 'O' && is_digit(chars[neighbour].character)) {
      replace_char_candidate(chars[index], repertoire, '0');
    }
  };
  // A new zero counts as a digit for the next step, so this pass turns "1OO" into "100", and the
  // one below, from the right, turns "OO7" into "007".
  for (int i = 1; i < count_of(chars); ++i) follow(i, i - 1);
  for (int i = count_of(chars) - 2; i >= 0; --i) follow(i, i + 1);
}

void substitute(char_candidate_type& record, std::span<const Substitutes> table,
                const Repertoire& repertoire) {
  constexpr double kBeyondDoubt = 0.9;
  const auto entry = std::ranges::find(table, record.character, &Substitutes::character);
  if (entry == table.end() || record.confidence >= kBeyondDoubt) return;
  char best = 0;
  // Starts below 0 so that a candidate scored 0 can still win. If the network can score none of
  // them, `best` stays 0 and the record is left alone.
  double best_score = -1;
  for (char candidate : entry->candidates) {
    const double score = record.score_of(candidate, repertoire.alphabet);
    if (repertoire.can_score(candidate) && score > best_score) best = candidate, best_score = score;
  }
  if (best != 0) replace_char_candidate(record, repertoire, best);
}

// Substitutes the characters whose neighbours are `hosts` on both sides, or on one side and a
// separator or the line's end on the other.
void substitute_strays(Chars& chars, const CharSet& hosts, std::span<const Substitutes> table,
                       const Repertoire& repertoire) {
  // The length is given because a plain "\0" would make an empty view. at() returns this character
  // for places outside the line.
  constexpr CharSet kLineEnd(std::string_view("\0", 1));
  constexpr CharSet kSeparators(" ,.-\\/");
  const std::pair<CharSet, CharSet> surroundings[] = {{hosts, hosts},
                                                      {kLineEnd, hosts},
                                                      {kSeparators, hosts},
                                                      {hosts, kLineEnd},
                                                      {hosts, kSeparators}};
  const auto at = [&](int i) { return i >= 0 && i < count_of(chars) ? chars[i].character : '\0'; };
  // Each kind of surrounding is tried on the whole line before the next one, starting with hosts
  // on both sides. With digits as hosts the B of "1B5" can change, but "1BB5" stays, as neither B
  // has a digit on both sides.
  for (const auto& [before, after] : surroundings) {
    for (int i = 0; i < count_of(chars); ++i) {
      if (before.has(at(i - 1)) && after.has(at(i + 1))) substitute(chars[i], table, repertoire);
    }
  }
}

void repair_short_word(Word word, const Repertoire& repertoire) {
  for (const auto& [misread, meant] : kShortWords) {
    if (!spells(word, misread)) continue;
    if (!repertoire.admitted.has_all(misread) || !repertoire.admitted.has_all(meant)) continue;
    for (size_t i = 0; i < word.size(); ++i) replace_char_candidate(word[i], repertoire, meant[i]);
  }
}

}  // namespace

void apply_numeric_word_rules(Chars& chars, const Repertoire& repertoire) {
  if (repertoire.admitted.has_all("0123456789")) {
    for_each_word(chars, [&](Word word) { repair_ordinal(word, repertoire); });
  }
  if (repertoire.admitted.has_all("0O")) spread_zeros(chars, repertoire);
  substitute_strays(chars, kDigits, letter_digit_table, repertoire);
  substitute_strays(chars, kCapitals | kSmallLetters, digit_letter_table, repertoire);
  for_each_word(chars, [&](Word word) {
    // A word that fills the whole line is left as read: "BOI" alone stays, while in "12 BOI" it
    // becomes "801".
    if (word.size() < chars.size()) repair_short_word(word, repertoire);
  });
}

}  // namespace eqpx::textread
