// Knows how letters read when they are cut apart, so that a cut m does not pass for "n)".
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

// Takes the confidence from two or three `pieces` that are the usual fragments of the whole's best
// or second reading; and from the whole, where it is a usual misreading of the pieces.
void merge_split_char_pairs(char_candidate_type& whole, Chars& pieces,
                            const Repertoire& repertoire);

}  // namespace eqpx::textread
