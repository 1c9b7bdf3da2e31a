// Weakens the readings that a character's box is the wrong size or shape for. The caller picks the
// best of what is left.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

void suppress_scores(char_candidate_type& record, const Alphabet& alphabet, const CharSet& labels);

// A box under six tenths of the typical height is no letter, and a higher one is no low mark.
void filter_scores_by_height(char_candidate_type& record, const Alphabet& alphabet,
                             int typical_height);

// A score fades to 0 as the box passes the character's usual proportions by a quarter.
void filter_scores_by_aspect(char_candidate_type& record, const Alphabet& alphabet);

}  // namespace eqpx::textread
