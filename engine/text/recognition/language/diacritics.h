// Which diacritic marks a line's letters may carry, and whether a mark was seen clearly enough.
// A diacritic list is that of text_line_type, such as ";A:;a:;".
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

bool lists_diacritic(std::string_view diacritic_list, char letter, char mark);

// The listed marks that some admitted letter can carry, and kNoMark; empty without such a letter.
CharSet find_admitted_marks(const CharSet& admitted, std::string_view diacritic_list);

// Gives the record the best mark that is listed for its letter, or none if that scores too low.
void settle_mark(char_candidate_type& record, std::string_view diacritic_list);

}  // namespace eqpx::textread
