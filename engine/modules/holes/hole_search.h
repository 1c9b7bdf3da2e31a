// Punch-hole detection on a 1-bit hole mask, in which black is what looks like the scanner's
// background seen through a hole: search bands along the page's sides, candidates from blocks that
// are mostly black, tests as rectangular and round holes, and the rules that decide which stand.

#pragma once

#include <array>
#include <span>

#include "engine/core/image.h"
#include "engine/records/page_objects.h"
#include "engine/records/page_result.h"
#include "engine/records/settings/punch_hole_settings.h"

namespace eqpx {

// Columns of a candidate in which a gap was bridged while its edges were sought; -1 is none.
using GapColumns = std::array<int, 6>;

// Finds the holes of one side and fills its list, in the coordinates of `image`.
Status detect_holes_on_image(ImageView image, const tetragon_type& corners,
                             const punch_hole_settings_type& settings,
                             scanner_background_record background, punch_hole_list_type& list);

// The outlines that bound the search, made from the page at working resolution.
struct HoleOutlines {
  tetragon_type grown;        // The page grown by the margin.
  tetragon_type round_outer;  // Each kind's band lies inside its outer and outside its inner one.
  tetragon_type round_inner;
  tetragon_type rect_outer;
  tetragon_type rect_inner;
  tetragon_type column_outer;
  tetragon_type column_inner;
  tetragon_type search_limit;  // Inside the smallest step-in,
  tetragon_type band_limit;    // outside the largest band,
  tetragon_type inner_limit;   // and inside the farthest reach of a hole.
  double left_slope = 0;       // Of the page's left side, in columns per row.
};

HoleOutlines make_hole_outlines(const tetragon_type& page, int dpi,
                                const punch_hole_settings_type& settings);

// The search on the working mask; `factor` is how much it was enlarged.
Status find_holes(int factor, ImageView image, const tetragon_type& page,
                  const punch_hole_settings_type& settings, Vector<punch_hole_type>& holes);

// The tests of one candidate, whose slot holds its centre and size.
struct HoleCandidate {
  ImageView image;
  const GapColumns& gaps;
  double slope = 0;  // Of the page's side.
};
// The fill of the candidate's core in percent, 0 when it is not full enough; sets the box.
int test_rect_hole(const HoleCandidate& candidate, int factor, int core_threshold,
                   punch_hole_type& slot);
void fit_round_hole(const HoleCandidate& candidate, const punch_hole_settings_type& settings,
                    punch_hole_type& slot);

// The list rules after the candidate search: single holes, rows of small holes, columns.
Status apply_hole_list_rules(ImageView image, const HoleOutlines& outlines,
                             const punch_hole_settings_type& settings,
                             Vector<punch_hole_type>& holes);

// The page sides whose band the hole's centre lies in, measured against `outline`.
void punch_hole_side_flags(punch_hole_type& hole, const tetragon_type& outline);

// The largest distance between two of the points, plus 1.
int point_set_diameter(std::span<const int> xs, std::span<const int> ys);

}  // namespace eqpx
