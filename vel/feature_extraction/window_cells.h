// The walk over the window cells that one neighbour covers. Rows and columns are unsigned, as the
// grid's arithmetic has them, so the ranges of rectangles far off the page may span nearly every
// value; the walk visits only the rows that can reach an index below the vector's size.
#pragma once

#include <cstdint>
#include <limits>

namespace tavex::vel::feature_extraction::window_cells {

using Index = std::uint64_t;

inline constexpr Index kWindowColumns = 80;
inline constexpr Index kWindowOffset = 9;  // the first neighbour cell
inline constexpr Index kLastUnwrappedRow =
    (std::numeric_limits<Index>::max() - kWindowOffset) / kWindowColumns;

// Every row of the range, each with the column range; rows whose first index wraps past the
// largest value write nothing, and rows that cannot reach an index below the size are skipped.
// `Cells` offers size() and writeRun(start, span, value), which writes the indices start to
// start + span (wrapping) that lie below the size and tells whether that was every index.
template <class Cells>
void writeCells(Cells& cells, Index rowFrom, Index rowTo, Index colFrom, Index colTo,
                float weight) {
  if (rowFrom > rowTo || colFrom > colTo) return;
  const Index size = cells.size();
  const Index span = colTo - colFrom;
  Index row = rowFrom;
  while (row <= kLastUnwrappedRow) {
    const Index start = row * kWindowColumns + kWindowOffset + colFrom;
    const bool wraps = start > std::numeric_limits<Index>::max() - span;
    if (start < size || wraps) {
      if (cells.writeRun(start, span, weight)) return;
      if (row == rowTo) return;
      ++row;
      continue;
    }
    // The next row whose indices wrap around to below the size.
    const Index rowsToWrap = ((Index{0} - start) - span + kWindowColumns - 1) / kWindowColumns;
    if (rowsToWrap > rowTo - row) return;
    row += rowsToWrap;
  }
}

}  // namespace tavex::vel::feature_extraction::window_cells
