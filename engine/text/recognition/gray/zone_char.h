// A character as it was read at one of a gray zone's thresholds, which are called levels here.
#pragma once

#include "engine/core/geometry.h"
#include "engine/records/text_line.h"

namespace eqpx::textread {

// Its box is in pixels of the zone.
struct zone_char_type : Rect {
  char ch = 0;
  double conf = 0;
  char mark = kNoMark;
  double mark_conf = 0;
  int level = 0;

  // From the vote among the readings of the same character at neighbouring levels.
  int chain = -1;
  double score = 0;
  int best_level = 0;
};

using ZoneChars = Vector<zone_char_type>;

// The characters of a line that has been read, less spaces and negative confidences.
ZoneChars collect_line_chars(const text_line_type& line, int level);

// The share of the narrower box's columns that the other has too; a fifth or less counts as 0.
inline double column_overlap(const Rect& a, const Rect& b) {
  const double ratio = interval_overlap_ratio(a.columns(), b.columns());
  return ratio > 0.2 ? ratio : 0;
}

}  // namespace eqpx::textread
