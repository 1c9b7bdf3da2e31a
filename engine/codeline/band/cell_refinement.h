// Tightens a cell that was placed by the pitch alone on the ink that is really there.
#pragma once

#include "engine/codeline/band/cells.h"

namespace eqpx::codeline {

struct CellRefinement {
  double tenth = 0;       // Of the local pitch, in pixels.
  int ink_threshold = 0;  // A row or column with more black pixels holds ink.
  Interval columns;       // Those that the cell may take.
  // How far beyond the cell ink is looked for, in pixels.
  int vertical_reach = 0;
  int left_reach = 0;
  int right_reach = 0;
  bool lenient = false;  // A top or bottom that moves far goes back, and no more is made of it.
};

// Marks the cell blank if it holds too little ink. `band` is upright and 1-bit.
void refine_char_cell(ImageView band, const CellRefinement& refinement, Cell& cell);

}  // namespace eqpx::codeline
