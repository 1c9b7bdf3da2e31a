// Where the printed field of a template line lies across its zone, from a column profile of the
// line: ink with gaps below a limit (free width), or up to ten groups of known widths and gaps.
#pragma once

#include <array>
#include <span>

#include "engine/core/memory.h"
#include "engine/core/status.h"

namespace eqpx {

inline constexpr int kMaxFieldGroups = 10;
inline constexpr int kNoCandidate = -1;
inline constexpr int kRejectedScore = 2147483647;

struct AlignmentRequest {
  int line_height = 0;     // Rows that the profile was counted over.
  int edge_margin = 0;     // Expected distance of the field's ends from the line's ends.
  int gap_limit = 0;       // Above 0: free width, and runs closer than this merge.
  int expected_width = 0;  // Free width: the shortest run kept; fixed: the total width.
  std::span<const int> group_widths{};  // Fixed width: one a group.
  std::span<const int> group_gaps{};    // From the end of a group to the start of the next.
  int group_count = 1;
  bool want_candidates = false;
};

struct LineAlignment {
  std::array<int, kMaxFieldGroups> starts{};
  std::array<int, kMaxFieldGroups> ends{};
  int score = 0;  // Lower is better.
  // Run starts nearest the left margin and run ends nearest the right one.
  std::array<int, 3> left_candidates{kNoCandidate, kNoCandidate, kNoCandidate};
  std::array<int, 3> right_candidates{kNoCandidate, kNoCandidate, kNoCandidate};
};

// The maximal runs of values of at least `threshold`. A run that begins on the last entry alone
// is not counted.
struct InkRuns {
  Vector<int> starts;
  Vector<int> ends;  // Included.

  int count() const { return count_of(starts); }
};
InkRuns find_ink_runs(std::span<const int> profile, int threshold);

// `profile` has one entry a column.
LineAlignment search_zone_line_alignment(std::span<const int> profile,
                                         const AlignmentRequest& request);

}  // namespace eqpx
