/*
 * Moves grids and their features about: one-cell shifts, the cutting of overlapping patches for
 * the filters, and a quarter turn made on finished features, which saves filtering the turned
 * grid.
 */
#include "engine/text/network/char_grid.h"

#include <algorithm>
#include <cstdlib>

namespace eqpx {

void rotate_feature_map(FeatureMap& features) {
  constexpr int kPairs = kFilterCount / 2;
  const FeatureMap before = features;
  for (int row = 0; row < kLatticeSide; ++row) {
    for (int column = 0; column < kLatticeSide; ++column) {
      // A clockwise turn brings the bottom left patch to the top left: row 0, column 0 reads
      // source (2 - 0) * 3 + 0 = 6.
      const int source = (kLatticeSide - 1 - column) * kLatticeSide + row;
      const int16_t* from = &before[source * kFilterCount];
      int16_t* to = &features[(row * kLatticeSide + column) * kFilterCount];
      for (int f = 0; f < kPairs; ++f) {
        // The turned grid meets filter f as the old one met f turned back, which is filter f + 8
        // after a half turn, hence the sign.
        to[f] = static_cast<int16_t>(kHalfTurnSigns[f] * from[f + kPairs]);
        to[f + kPairs] = from[f];
      }
    }
  }
}

CharGrid shift_char_grid(int type, const CharGrid& grid) {
  struct Move {
    int down, right;
  };
  constexpr Move kMoves[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  if (type < 1 || type > std::ssize(kMoves)) return grid;

  const auto [down, right] = kMoves[type - 1];
  CharGrid shifted{};
  // Only cells whose source lies inside the grid are copied. Type 1 (right = -1) copies columns 1
  // to 23 onto 0 to 22.
  for (int row = std::max(down, 0); row < kGridSide + std::min(down, 0); ++row) {
    std::copy_n(&grid[(row - down) * kGridSide + std::max(-right, 0)], kGridSide - std::abs(right),
                &shifted[row * kGridSide + std::max(right, 0)]);
  }
  return shifted;
}

std::array<int16_t, kPatchCells> cut_patch(const CharGrid& grid, int position) {
  // Position 5 is lattice row 1, column 2, so its patch starts at row 6, column 12.
  const int top = position / kLatticeSide * kLatticeStep;
  const int left = position % kLatticeSide * kLatticeStep;
  std::array<int16_t, kPatchCells> patch;
  for (int row = 0; row < kPatchSide; ++row) {
    std::copy_n(&grid[(top + row) * kGridSide + left], kPatchSide, &patch[row * kPatchSide]);
  }
  return patch;
}

}  // namespace eqpx
