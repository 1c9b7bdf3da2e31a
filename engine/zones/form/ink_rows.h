// The text rows of a zone that holds one field: the group of ink runs of its row profile whose
// height best matches the template's.
#pragma once

#include <span>

#include "engine/core/image.h"
#include "engine/zones/common/zone_block.h"

namespace eqpx {

struct InkRunSpan {
  int start = 0;
  int end = 0;
  int cost = 0;  // Gaps inside plus the miss of the expected height.
};

// The span of runs at or above `threshold` that costs least; the whole profile at cost `expected`
// when there is no run.
InkRunSpan search_ink_run_span(std::span<const int> profile, int threshold, int expected);

// Searches the thresholds from 20 down to 0 over the black-pixel counts of the rows.
TextBlock find_zone_ink_rows(ImageView zone_bitonal, int expected);

}  // namespace eqpx
