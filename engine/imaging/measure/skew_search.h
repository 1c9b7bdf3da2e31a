// Searches for the angle under which the dark-to-light transitions of a grid of cells line up best.
#pragma once

#include "engine/core/memory.h"

namespace eqpx::imaging {

struct Transitions {
  Vector<Vector<int>> by_column;  // For each column, the bands that are lighter than the one above.
  Vector<Vector<int>> by_band;  // For each band, the columns that are lighter than the one before.
};

struct SkewEstimate {
  double angle = 0;  // Degrees, clockwise on the page.
  int confidence = 0;
};

// Looks within 20 degrees of `start_angle`, and no further than 44 from the level.
SkewEstimate search_skew_by_projection(const Transitions& transitions, double start_angle);

}  // namespace eqpx::imaging
