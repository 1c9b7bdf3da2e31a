// Links each component to those next to it.
#pragma once

#include "engine/text/print_kind/print_component.h"

namespace eqpx::printkind {

// Sets `nearest` and `second` on all four sides. Unclassified components get neighbours but are
// nobody's.
void find_component_neighbours(const Rect& page, PrintComponents& components);

}  // namespace eqpx::printkind
