// Judges how much a horizontal line candidate looks like a row of characters.
#pragma once

#include "engine/text/lines/line_candidate.h"

namespace eqpx::textlines {

// Sets the shape score, the cluster width sum and the pitch score. Clusters lower than
// `min_height` pixels do not count towards the shape.
void score_line_pitch(LineCandidate& line, int64_t min_height);

}  // namespace eqpx::textlines
