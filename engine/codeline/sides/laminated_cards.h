// Two old identity cards are sealed in clear foil. The edges that show are those of the paper
// inside, and the card ends a fixed distance beyond them.
#pragma once

#include "engine/codeline/sides/mrz_search.h"

namespace eqpx::sidesearch {

// Both move the sides of `outline`, which were found for a document of that `format`.
void widen_german_card(const MrzSides& found, const MrzFormat& format, Outline& outline);
void widen_french_card(ImageView image, const MrzFrame& frame, const MrzSides& found,
                       const MrzFormat& format, Outline& outline);

}  // namespace eqpx::sidesearch
