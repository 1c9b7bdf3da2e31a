// Cuts the upright 1-bit band of one MRZ line into character cells. The pitch is trusted more than
// the components: touching, broken and faint characters get their cells from it.
#pragma once

#include "engine/codeline/band/cells.h"

namespace eqpx::codeline {

// From left to right; blank cells stay inside the line but not at its ends. `lenient` is for a band
// whose ink was thickened.
Vector<Cell> split_mrz_line_cells(ImageView band, const BandComponents& found,
                                  double expected_pitch, bool lenient);

}  // namespace eqpx::codeline
