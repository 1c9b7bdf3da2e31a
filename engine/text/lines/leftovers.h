// Gives components that no line took to a line that they continue, such as a final full stop.
#pragma once

#include "engine/text/lines/line_candidate.h"

namespace eqpx::textlines {

// The stroke widths of the lines must have been measured, and horizontal lines be in reading order.
void attach_leftover_components(const Components& components, Axis direction, PageLines& lines);

}  // namespace eqpx::textlines
