// Confines text lines to a region of interest, given in page pixels.
#pragma once

#include "engine/records/text_line.h"

namespace eqpx {

enum class RoiFilter {
  kDropLines,  // Removes the lines that do not meet the region.
  kTrimWords,  // Cuts each line down to its first stretch of words that meet it.
};

// A trimmed line gets the box of its remaining words; one that loses all keeps its corners.
void filter_text_lines_by_roi(RoiFilter filter, const tetragon_type& roi,
                              text_line_list_type& list);

}  // namespace eqpx
