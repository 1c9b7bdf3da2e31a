// Distributes dots, accents and punctuation over the lines.
#pragma once

#include "engine/text/lines/line_candidate.h"

namespace eqpx::textlines {

// Both take horizontal lines. Components under `speck_size` pixels both ways are specks, which a
// line takes only while it has more characters than specks.

// Gives each line the small components around it; several lines may get the same one.
void attach_small_components(LineList& lines, const Components& components, int speck_size);

// Gives each stray component, large or small, to the one line that it lies closest to. Leaves the
// lines ordered by height.
void attach_small_components_exclusive(LineList& lines, const Components& components,
                                       int speck_size);

// Takes a small component out of a line when another line that crosses it lies closer.
void drop_shared_small_components(LineList& lines, Axis direction);

}  // namespace eqpx::textlines
