// Profiles of a slanted text band, such as the embossed number of a card: per column the darkness
// of rows that move with the column, and per band row the top edges, bottom edges and ink along
// slanted rows. A mask of one byte a pixel may weaken or skip pixels; it may be left empty.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// Plain profiles skip pixels whose mask is exactly this: the pixels of ruled lines.
inline constexpr uint8_t kLineMask = 0x80;

enum class MaskUse { kPlain, kFlagged };

struct ColumnProfile {
  Vector<int> raw;
  Vector<int> smoothed;
};

// The band's rows are `top` to `bottom` at column 0 and move by tan(angle) a column.
ColumnProfile skewed_band_column_profile(int top, int bottom, double angle, ImageView image,
                                         ImageView mask, MaskUse use);

struct RowEdgeProfiles {
  Vector<int> top_edges;
  Vector<int> bottom_edges;
  Vector<int> ink;
};

// Image row i at column j counts for band row i + offset + 0.5 - j * slope (truncated), which must
// lie in [0, length). `bitonal` is used with `use_bitonal`, else `gray`.
RowEdgeProfiles skewed_row_edge_profiles(bool use_bitonal, int offset, int column_from,
                                         int column_to, int length, double slope, ImageView gray,
                                         ImageView bitonal, ImageView mask, MaskUse use);

}  // namespace eqpx
