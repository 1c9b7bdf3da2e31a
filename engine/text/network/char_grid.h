// The 24 x 24 grid that every network sees, and the features that the shared filters make of it.
#pragma once

#include <array>
#include <cstdint>

namespace eqpx {

inline constexpr int kGridSide = 24;
inline constexpr int kGridMargin = 2;  // Cells left empty around a tight character box.

// Row-major. A character lies in it turned a quarter turn clockwise.
using CharGrid = std::array<uint8_t, kGridSide * kGridSide>;

// The filters are applied to a lattice of overlapping patches.
inline constexpr int kLatticeSide = 3;
inline constexpr int kLatticeStep = 6;
inline constexpr int kPatchSide = 12;
inline constexpr int kPatchCells = kPatchSide * kPatchSide;
inline constexpr int kPatchCount = kLatticeSide * kLatticeSide;
inline constexpr int kFilterCount = 16;
inline constexpr int kFeatureCount = kPatchCount * kFilterCount;

// The responses of all filters to the first patch, then to the next, in row-major lattice order.
using FeatureMap = std::array<int16_t, kFeatureCount>;

// Filter f + 8 is filter f turned a quarter turn clockwise. A half turn multiplies both by this.
inline constexpr std::array<int, kFilterCount / 2> kHalfTurnSigns = {-1, -1, 1, 1, -1, -1, 1, 1};

// Makes these the features of the same grid turned a quarter turn clockwise.
void rotate_feature_map(FeatureMap& features);

// `grid` moved by one cell: left, right, up, down for types 1 to 4, diagonally for 5 to 8, and not
// at all for any other type. Cells that nothing moves into are 0.
CharGrid shift_char_grid(int type, const CharGrid& grid);

// The patch at lattice position `position`, row-major.
std::array<int16_t, kPatchCells> cut_patch(const CharGrid& grid, int position);

}  // namespace eqpx
