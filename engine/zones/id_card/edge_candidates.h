// The top or bottom edges of a card field's line in a row profile of edge counts: the strongest
// and a second one apart from it, each followed to the end of its run.
#pragma once

#include <array>

#include "engine/core/memory.h"

namespace eqpx {

struct EdgePeak {
  int row = -1;              // After the edge's run is followed; -1 for none.
  int peak = 0;              // The value at the strongest row.
  bool beats_start = false;  // Stronger than the first row searched.
};

// Tops are searched down from row 0 (step 1) and bottoms up from the last row (step -1), as far as
// `stop`, not included. The second edge lies farther than `apart` from the first.
std::array<EdgePeak, 2> find_edge_candidates(const Vector<int>& profile, int step, int stop,
                                             int apart);

}  // namespace eqpx
