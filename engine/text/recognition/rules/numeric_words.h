// Corrects a stray letter among digits or a stray digit among letters, and a few short words.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

void apply_numeric_word_rules(Chars& chars, const Repertoire& repertoire);

}  // namespace eqpx::textread
