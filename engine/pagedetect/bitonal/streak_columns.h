// Finds the thin vertical lines that dirt on a scanner's sensor draws through a 1-bit image.
#pragma once

#include "engine/core/image.h"

namespace eqpx::pagedetect {

enum class StreakKind {
  kThinWhite,
  kDarkLine,  // One or two pixels wide.
  kThinDark,
  kDashed,
};

struct streak_column_type {
  int column = 0;
  StreakKind kind = StreakKind::kThinWhite;
  int score = 0;  // Up to 4 for each of the column's seven segments.

  bool is_white() const { return kind == StreakKind::kThinWhite; }
};

// At most 100, from left to right. A dark line must cover `line_percent` of some part of a column.
Status find_streak_columns(ImageView bitonal, int line_percent,
                           Vector<streak_column_type>& streaks);

// Drops the dark streaks that are really an edge of the gray or colour `input`: those whose two
// sides differ by more than `edge_levels` in more than `edge_percent` of their rows.
void verify_streak_columns(ImageView bitonal, ImageView input, int edge_levels, int edge_percent,
                           Vector<streak_column_type>& streaks);

}  // namespace eqpx::pagedetect
