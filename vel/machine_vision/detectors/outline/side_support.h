// Measures how much of a side lies on edge cells.
#pragma once

#include <vector>

#include "vel/machine_vision/detectors/outline/side_scan.h"

namespace tavex::vel::machine_vision {

struct SideSupport {
  float cells = 0;
  float share = 0;  // Of the side's length within the grid.
};

struct SupportRule {
  bool countsOneCellAway = false;  // Edge cells nearer to the line than that always count.
  int unusedLastCells = 0;         // Of the grid, along the side.
};

// Walks a line once, so that each of the many outlines that share it is measured at no cost.
class LineSupport {
 public:
  // `line` is in frame pixels, which are `step` to a cell.
  LineSupport(Side side, const ScannedSide& scanned, linear_side_type line, int step,
              SupportRule rule);

  // Between the corners of an outline that has its side on this line.
  SideSupport within(const tetragon_type& outline) const;

 private:
  Side m_side;
  int m_step;
  std::vector<int> m_hitsBefore;  // For each cell along the line, and for its end.
};

}  // namespace tavex::vel::machine_vision
