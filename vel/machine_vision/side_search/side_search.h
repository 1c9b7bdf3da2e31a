// Finds one side of a document in its corridor, by projecting the edge pixels over a fan of angles.
//
// A detector builds the corridor's rows, makes an edge image of it (8 bits, one channel, 0 on an
// edge), calls determine_side_boundary and, if the first peak was found, picks the side with
// choose_lms_angle_and_shift2. Angles are degrees.
#pragma once

#include <opencv2/core.hpp>

#include "numeric/side_boundary.h"
#include "vel/machine_vision/side_search/corridor.h"

namespace tavex::vel::machine_vision {

using numeric::angle_of_slope;
using numeric::BinRange;
using numeric::for_each_peak;
using numeric::LinePeaks;
using numeric::proj_peak_type;

// The three angle variants of a side: `side[variant].peaks[peak]`.
using check_side_type = numeric::SideCandidates;

// The search itself reads the extent, the extra percentage and the window; the rest is the
// detectors' own.
struct check_settings_typeQPX {
  int level_a = 0;
  int level_b = 0;
  int count_a = 5;
  int count_b = 256;
  double real_a = 4;
  int peak_extent_percent = 0;  // Of a peak's votes, for a bin to belong to its band.
  int percent_a = 70;
  int secondary_extra_percent = 0;  // On top of that, for a further peak.
  double angle_window = 0;  // Further peaks lie this near the first; other variants, beyond.
  int count_c = 5;
  double top_angle_tolerance = 0;
  double bottom_angle_tolerance = 0;
  double side_angle_tolerance = 0;
  double ratio_a = 0;
  double ratio_b = 0;
  double ratio_c = 0;
  double ratio_d = 0;
};

struct SideSearch {
  Axis axis = Axis::kHorizontal;  // kHorizontal for the top and bottom sides.
  bool other_border = false;      // Report a band's top or left border instead of the opposite one.
  int scale = 1;                  // From the edge image to the frame.
  double angle_min = 0;
  double angle_max = 0;
  BinRange bins;
  int half_width = 0;  // The most that a band reaches either way, in pixels of the edge image.
};

// Fills the variants of `side`; without a line in the first, the other two stay as they are.
// `bounds` are the corridor's, in the frame, as the peaks are. False when a vote falls outside the
// bins.
[[nodiscard]] bool determine_side_boundary(const check_settings_typeQPX& settings,
                                           const SideSearch& search, const cv::Mat& edges,
                                           const linear_tetragon_sides_type& bounds,
                                           const CorridorRows& corridor, check_side_type& side);

// One such pass, with `bounds` in the edge image. The angle step and the share of the rows that a
// peak must exceed are set here, whatever `search` says.
[[nodiscard]] bool calc_projections_bw_in_range(const numeric::LineSearch& search,
                                                const cv::Mat& edges,
                                                const linear_tetragon_sides_type& bounds,
                                                const CorridorRows& corridor, LinePeaks& peaks);

struct ChosenLine {
  int variant = 0;
  linear_side_type line{};
};

// Drops the peaks below `percent` of the strongest and picks the strongest, noting it in its
// variant's `chosen_peak`. Without any it picks the very first.
ChosenLine choose_lms_angle_and_shift2(int percent, check_side_type& side);

// Gives every peak of each side the line at that `slant` which touches the image's outermost
// corner.
void preset_sides_for_reject(double slant, int width, int height, PerSide<check_side_type>& sides);

// Brings the strongest peak of each variant to its front, and orders the variants by that peak.
void sort_angle_vars_by_peak_strength(check_side_type& side);

}  // namespace tavex::vel::machine_vision
