// Characters of the same shape, and how a template's class is served by a network that knows only
// one of each pair.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

struct CharPair {
  char first;
  char second;
};

inline constexpr CharPair confusable_pairs[] = {
    {'C', 'c'}, {'K', 'k'},  {'M', 'm'},  {'O', 'o'}, {'P', 'p'}, {'S', 's'}, {'U', 'u'},
    {'V', 'v'}, {'W', 'w'},  {'X', 'x'},  {'Y', 'y'}, {'Z', 'z'}, {'O', '0'}, {'o', '0'},
    {'|', 'I'}, {'|', '/'},  {'|', '\\'}, {'|', '1'}, {'|', 'l'}, {'I', 'l'}, {'1', 'I'},
    {'1', 'l'}, {',', '\''}, {',', '`'},  {'-', '_'},
};

// Which outputs of a network may stand for the characters of a class.
struct AdmittedOutputs {
  std::array<bool, kMaxLineOutputs> admitted{};
  std::array<int, kMaxLineOutputs> partner{};  // The output that takes over its score, if any.
  int first = kNoOutput;                       // The first two that speak for themselves.
  int second = kNoOutput;

  bool empty() const { return first == kNoOutput; }
};

AdmittedOutputs mark_allowed_alphabet(const Alphabet& alphabet, const CharSet& admitted);

// Leaves scores on the admitted outputs only, and picks the best of them.
void fold_scores(char_candidate_type& record, const Alphabet& alphabet,
                 const AdmittedOutputs& outputs);

// The label under which the alphabet knows `c`: itself, or else the first member of its pair.
char map_confusable_char(char c, const Alphabet& alphabet);

// Turns a character that is not admitted into a look-alike that is. Where both O and 0 are
// admitted, a positive `zero_width_percent` tells them apart by their width over their height.
void map_char_to_template(char_candidate_type& record, const CharSet& admitted,
                          const Alphabet& alphabet, int zero_width_percent);

// O or 0, whichever the record's width suggests; its own character if it is neither.
char round_char_by_width(const char_candidate_type& record, int zero_width_percent);

}  // namespace eqpx::textread
