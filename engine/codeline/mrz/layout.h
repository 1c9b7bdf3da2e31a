// Aligns the lines of a zone column by column and brings them to the length of their layout: one of
// the three of ICAO 9303, or one of two national ones.
#pragma once

#include "engine/codeline/mrz/mrz_line.h"

namespace eqpx::codeline {

// Takes one to three lines in the document's order, and gives them their final ends and tetragons.
// Returns `kind`; or, if that is empty, the name of the national layout that two lines fit best.
std::string_view align_mrz_layout(MrzLines& lines, std::string_view kind, int orientation);

}  // namespace eqpx::codeline
