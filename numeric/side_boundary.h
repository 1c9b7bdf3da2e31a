// Finds the straight lines on which the edge pixels of a side's corridor line up best, by
// projecting them over a fan of angles. Angles are degrees.
#pragma once

#include "numeric/projection_votes.h"
#include "numeric/side_candidates.h"

namespace numeric {

struct LineSearch {
  Axis axis = Axis::kHorizontal;  // Along which the lines run.
  int scale = 1;                  // From the image searched to the caller's coordinates.

  double angle_min = 0;
  double angle_max = 0;
  double angle_step = 1;
  double angle_window = 0;  // Further peaks lie this near the first; other variants, beyond.
  BinRange bins;
  int margin = 1;  // How far across the lines an edge pixel counts.

  // A peak needs more votes than `min_strength`, and than this share of the corridor's rows.
  int min_strength = 0;
  int min_rows_percent = 0;
  int secondary_percent = 0;  // Of the first peak's votes, for a further peak.

  // A peak's band reaches over the bins with this share of its votes, `half_width` at most. A
  // negative half width reports the band's first bin as its edge, in place of its last.
  int extent_percent = 0;
  int half_width = 0;
};

// `edges` has a byte to a pixel, 0 on an edge. `bounds` are the corridor's, in the image's own
// scale; the peaks do not cross between them. False, with no peak, when a vote misses the bins.
[[nodiscard]] bool find_line_peaks(const LineSearch& search, const PixelRows& edges,
                                   const CorridorRows& corridor,
                                   const linear_tetragon_sides_type& bounds, LinePeaks& peaks);

// The same, with `bounds` in the caller's scale. When there is a line it then searches the angles
// on either side of it, blind to the lines found; otherwise those two variants stay as they are.
[[nodiscard]] bool find_side_candidates(const LineSearch& search, const PixelRows& edges,
                                        const CorridorRows& corridor,
                                        const linear_tetragon_sides_type& bounds,
                                        SideCandidates& side);

// The corridor's bounds in an image reduced by `scale`.
linear_tetragon_sides_type reduced_bounds(linear_tetragon_sides_type bounds, int scale);

// The direction of a slope.
double angle_of_slope(double slope);

}  // namespace numeric
