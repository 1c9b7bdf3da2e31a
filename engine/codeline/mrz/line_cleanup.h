// Turns the lines as they were read into those of the zone: trimmed, in order, and without strays.
#pragma once

#include "engine/codeline/mrz/mrz_line.h"
#include "engine/core/image.h"

namespace eqpx::codeline {

// Leaves the document's top line first, given an EQPX_BAND_ orientation. The lines that remain have
// at least 27 characters. kImageProcessing if one of several lines has no extent.
Status clean_up_mrz_lines(ImageView image, int orientation, MrzLines& lines);

}  // namespace eqpx::codeline
