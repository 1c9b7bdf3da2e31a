// Decides O or 0, l or I or 1, S or 5, K or k and the like by the neighbouring characters, and
// joins strokes that belong together. Nothing changes into a character that is not admitted.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

// Whether the rest of the word at `index` could all be part of a number.
bool is_in_numeric_context(const Chars& chars, int index);

// With `mixed_words`, words may mix digits and letters, so fewer characters follow their
// neighbours, and a positive `zero_width_percent` parts 0 from O by their width over their height.
void apply_context_rules(Chars& chars, const Repertoire& repertoire, bool mixed_words,
                         int zero_width_percent);

}  // namespace eqpx::textread
