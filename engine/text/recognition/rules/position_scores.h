// Tells c from C, p from P, 9 from g and the like by how each character sits on its line.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

// `top_share` is 0 for a top on the x-line and 1 on the cap line; `descender_share` is 0 for a
// bottom on the baseline and 1 on the descender line.
bool char_fits_vertical_extent(char c, char mark, double top_share, double descender_share);

// Sets each record's `lower_case`. If both cases are admitted, also picks each character again
// among those that fit its place.
void rescore_by_position(Chars& chars, const Repertoire& repertoire, const baseline_fit_type& fit);

}  // namespace eqpx::textread
