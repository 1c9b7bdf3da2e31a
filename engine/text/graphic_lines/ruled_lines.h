// The working records of the graphic-line finder. Vertical lines are handled on the transposed
// page, so everywhere here a line runs along the rows.
#pragma once

#include "engine/core/runs.h"

namespace eqpx::graphiclines {

// A piece of a line on one row.
struct line_segment_type {
  int row = 0;
  int first = 0;
  int last = 0;
  bool start_clean = true;  // No upright stroke stands on its first pixel,
  bool end_clean = true;    // or on its last.

  int length() const { return last - first + 1; }
};

struct graphic_line_candidate_type {
  Vector<line_segment_type> segments;  // Row by row.
  Rect box;
  int thickness = 0;
  bool keep = false;  // Its pixels are marked and erased.
};

using Candidates = Vector<graphic_line_candidate_type>;

// The lines of one direction, with the page as it lies for them.
struct RuledLines {
  Axis direction = Axis::kHorizontal;
  ImageView page{};
  Candidates candidates{};
};

// Tells where ink runs across the rows for longer than a line can be thick.
class Crossings {
 public:
  // `columns` are the runs of the transposed page. Ink counts for `reach` rows beyond its ends.
  Crossings(const run_list_type& columns, int max_thickness, int reach);

  bool is_crossed(int column, int row) const {
    return std::ranges::any_of(long_runs_.row(column), [&](const run_type& run) {
      return run.first - reach_ <= row && row - reach_ <= run.last;
    });
  }

 private:
  run_list_type long_runs_;
  int reach_;
};

}  // namespace eqpx::graphiclines
