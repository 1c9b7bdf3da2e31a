#include "vel/machine_vision/side_search/side_search.h"

#include <cmath>

#include "vel/machine_vision/side_search/pixel_rows.h"

namespace tavex::vel::machine_vision {
namespace {

// The angles lie a pixel apart over half the image, and a horizontal line needs more votes than its
// corridor has rows.
numeric::LineSearch fitted_to(const cv::Mat& edges, numeric::LineSearch search) {
  search.angle_step = numeric::degrees(std::atan2(1, std::max(edges.rows, edges.cols) / 2.0));
  search.min_rows_percent = search.axis == Axis::kHorizontal ? 100 : 0;
  return search;
}

}  // namespace

bool calc_projections_bw_in_range(const numeric::LineSearch& search, const cv::Mat& edges,
                                  const linear_tetragon_sides_type& bounds,
                                  const CorridorRows& corridor, LinePeaks& peaks) {
  return find_line_peaks(fitted_to(edges, search), MatrixRows(edges).view(), corridor, bounds,
                         peaks);
}

bool determine_side_boundary(const check_settings_typeQPX& settings, const SideSearch& search,
                             const cv::Mat& edges, const linear_tetragon_sides_type& bounds,
                             const CorridorRows& corridor, check_side_type& side) {
  const numeric::LineSearch lines = {
      .axis = search.axis,
      .scale = search.scale,
      .angle_min = search.angle_min,
      .angle_max = search.angle_max,
      .angle_window = settings.angle_window,
      .bins = search.bins,
      .secondary_percent = settings.peak_extent_percent + settings.secondary_extra_percent,
      .extent_percent = settings.peak_extent_percent,
      .half_width = search.other_border ? -search.half_width : search.half_width};
  return find_side_candidates(fitted_to(edges, lines), MatrixRows(edges).view(), corridor, bounds,
                              side);
}

ChosenLine choose_lms_angle_and_shift2(int percent, check_side_type& side) {
  drop_weak_peaks(side, percent);
  const auto strongest_of = [](const numeric::AngleVariant& variant) {
    return std::ranges::max_element(variant.peaks, {}, &proj_peak_type::strength);
  };
  const auto variant = std::ranges::max_element(
      side, {}, [&](const numeric::AngleVariant& each) { return strongest_of(each)->strength; });
  const auto peak = strongest_of(*variant);
  variant->chosen_peak = static_cast<int>(peak - variant->peaks.cbegin());
  return {static_cast<int>(variant - side.begin()), peak->line()};
}

void preset_sides_for_reject(double slant, int width, int height, PerSide<check_side_type>& sides) {
  const tetragon_type image = numeric::upright_tetragon(0, 0, width - 1, height - 1);
  for (Side side : kAllSides) {
    numeric::AngleVariant variant = sides[side][0];
    proj_peak_type peak = variant.peaks[0];
    peak.slope = is_vertical(side) ? -slant : slant;
    const auto offset_through = [&](double_point_type corner) {
      return across(side, corner) - peak.slope * along(side, corner);
    };
    const auto [from, to] = side_ends(image, side);
    peak.edge_position = is_near(side) ? std::min(offset_through(from), offset_through(to))
                                       : std::max(offset_through(from), offset_through(to));
    variant.peaks.fill(peak);
    sides[side].fill(variant);
  }
}

void sort_angle_vars_by_peak_strength(check_side_type& side) {
  for (numeric::AngleVariant& variant : side) {
    for (proj_peak_type& peak : variant.peaks) {
      if (peak.strength > variant.peaks[0].strength) std::swap(peak, variant.peaks[0]);
    }
  }
  for (const auto& [earlier, later] : {std::pair{0, 1}, {0, 2}, {1, 2}}) {
    if (side[later].peaks[0].strength > side[earlier].peaks[0].strength) {
      std::swap(side[earlier], side[later]);
    }
  }
}

}  // namespace tavex::vel::machine_vision
