// Cuts the upright 1-bit band of a code line into character cells. The characters' right edges keep
// the pitch; symbols, which are made of several marks, and spaces get their cells from it.
#pragma once

#include "engine/codeline/band/cells.h"

namespace eqpx::codeline {

// From left to right; blank cells stay inside the line but not at its ends. None if an unbroken
// stretch is longer than any code line.
Vector<Cell> split_code_line_cells(ImageView band, const BandComponents& found,
                                   double expected_pitch);

}  // namespace eqpx::codeline
