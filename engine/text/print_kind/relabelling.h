// Smooths the network's verdicts along the text lines: dots, broken strokes and odd letters take
// the kind of the print around them.
#pragma once

#include "engine/text/print_kind/print_component.h"

namespace eqpx::printkind {

// The components' neighbours must have been found.
void relabel_print_components(int dpi, PrintComponents& components);

}  // namespace eqpx::printkind
