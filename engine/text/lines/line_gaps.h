// Cuts lines at blank gaps in the page: into separate lines at wide ones, into words at narrow
// ones.
#pragma once

#include "engine/records/text_line.h"
#include "engine/text/lines/line_candidate.h"

namespace eqpx::textlines {

// `page` is 1-bit. A gap counts from `gap_percent` of the character height, and from 10 pixels.

// For horizontal lines.
void split_lines_at_gaps(ImageView page, int gap_percent, LineList& lines);

// The boxes of at most kMaxLineWords words, which together span the line.
Vector<text_word_type> split_text_line_into_words(ImageView page, const LineCandidate& line,
                                                  Axis direction, int gap_percent);

}  // namespace eqpx::textlines
