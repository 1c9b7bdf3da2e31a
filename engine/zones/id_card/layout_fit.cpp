/*
 * Turns the page boxes of known fields into a scale and an offset for each axis. fit_card_layout
 * collects the field edges as pairs of template and page coordinates, and fit_axis_robust fits a
 * line to them by least squares, setting the skip flag of the worst point before each new try. The
 * scale is left free at first; if no acceptable one is found, the flags are put back and only the
 * offset is fitted. The skip flags are the state that these steps share.
 */
#include "engine/zones/id_card/layout_fit.h"

#include <algorithm>
#include <cmath>

namespace eqpx {
namespace {

// Template coordinates are whole numbers, so the determinant is one too, and it is zero when all
// points in use share one coordinate. A limit between 0 and 1 tells that case apart.
constexpr double kSingular = 0.0001;

// Residuals of set 1 before set 2 at each index; the first of equal ones stays.
void find_worst(const FitPoints& points, LineFitResult& fit) {
  // Starting below zero lets an exact fit, with residual 0, still name a point. When every point
  // is skipped both indexes stay -1, which skip_worst takes as nothing left to drop.
  fit.worst = -1, fit.worst1 = -1, fit.worst2 = -1;
  for (int i = 0; i < count_of(points.t1); ++i) {
    if (!points.skip1[i]) {
      const double residual = std::abs(points.t1[i] * fit.scale + fit.offset - points.p1[i]);
      if (residual > fit.worst) fit.worst = residual, fit.worst1 = i, fit.worst2 = -1;
    }
    if (!points.skip2[i]) {
      const double residual = std::abs(points.t2[i] * fit.scale + fit.offset - points.p2[i]);
      if (residual > fit.worst) fit.worst = residual, fit.worst2 = i, fit.worst1 = -1;
    }
  }
}

// Doubles, because squares of template coordinates reach 100,000,000 and a few dozen of them would
// overflow an int.
struct Sums {
  double n = 0, x = 0, y = 0, xy = 0, xx = 0;
};

Sums sums_of(const FitPoints& points) {
  Sums sums;
  const auto add = [&](double x, double y) {
    ++sums.n, sums.x += x, sums.y += y, sums.xy += x * y, sums.xx += x * x;
  };
  for (int i = 0; i < count_of(points.t1); ++i) {
    if (!points.skip1[i]) add(points.t1[i], points.p1[i]);
  }
  for (int i = 0; i < count_of(points.t2); ++i) {
    if (!points.skip2[i]) add(points.t2[i], points.p2[i]);
  }
  return sums;
}

bool skip_worst(FitPoints& points, const LineFitResult& fit) {
  if (fit.worst1 >= 0) return points.skip1[fit.worst1] = true;
  if (fit.worst2 >= 0) return points.skip2[fit.worst2] = true;
  return false;
}

int covered_percent(const FitPoints& points, int extent) {
  int lo = 10000, hi = 0;
  for (int i = 0; i < count_of(points.p1); ++i) {
    if (!points.skip1[i]) lo = std::min(lo, points.p1[i]), hi = std::max(hi, points.p1[i]);
    if (!points.skip2[i]) lo = std::min(lo, points.p2[i]), hi = std::max(hi, points.p2[i]);
  }
  return extent > 0 ? 100 * std::max(hi - lo, 0) / extent : 0;
}

// The left and right edges of a zone's field by its alignment.
std::pair<int, int> field_edges(const zone_settings_type& zone) {
  const zone_line_settings_type& line = zone.lines.front();
  const bool left = line.aligned_left, right = line.aligned_right;
  // The edge opposite the alignment moves with the text, so max_width sets it: median_x1 3000 and
  // max_width 2500 give 3000 to 5500.
  if (left && !right) return {line.median_x1, line.median_x1 + line.max_width};
  if (right && !left) return {line.median_x2 - line.max_width, line.median_x2};
  if (left && right) return {line.median_x1, line.median_x2};
  return {zone.max_box.left, zone.max_box.right};
}

}  // namespace

// Both sets grow together, so index i means the same field in each. A skipped point is stored as
// well, to keep the indexes level.
void FitPoints::add(int template1, int page1, bool skip_first, int template2, int page2,
                    bool skip_second) {
  t1.push_back(template1), p1.push_back(page1), skip1.push_back(skip_first);
  t2.push_back(template2), p2.push_back(page2), skip2.push_back(skip_second);
}

// For the points (0, 10) and (1000, 610) the determinant is 1,000,000, the scale 0.6 and the
// offset 10. One point, or points that share a template coordinate, cannot give a scale; it is
// then 1 and the offset is the mean difference.
void fit_line_robust_free(const FitPoints& points, LineFitResult& fit) {
  const Sums s = sums_of(points);
  fit.fitted = false;
  fit.used = static_cast<int>(s.n);
  if (s.n == 0) return;
  const double determinant = s.n * s.xx - s.x * s.x;
  if (s.n >= 2 && std::abs(determinant) > kSingular) {
    fit.scale = (s.n * s.xy - s.x * s.y) / determinant;
    fit.offset = (s.y - fit.scale * s.x) / s.n;
  } else {
    fit.scale = 1;
    fit.offset = (s.y - s.x) / s.n;
  }
  fit.fitted = true;
  find_worst(points, fit);
}

void fit_line_fixed_scale(const FitPoints& points, double scale, LineFitResult& fit) {
  const Sums s = sums_of(points);
  fit.fitted = false;
  fit.used = static_cast<int>(s.n);
  if (s.n == 0) return;
  fit.scale = scale;
  fit.offset = (s.y - scale * s.x) / s.n;
  fit.fitted = true;
  find_worst(points, fit);
}

AxisFit fit_axis_robust(FitPoints& points, const AxisFitRules& rules) {
  const Vector<bool> skip1 = points.skip1, skip2 = points.skip2;
  LineFitResult fit;
  while (true) {
    fit_line_robust_free(points, fit);
    // Two points with different template coordinates lie exactly on some line, so their residuals
    // would prove nothing; three are the least that can disagree.
    if (!fit.fitted || fit.used < 3) break;
    if (fit.worst < rules.tolerance) {
      // Relative to the nominal scale: on a page 600 pixels high that is 0.06, so a fitted 0.063
      // deviates by 0.05.
      const double deviation = std::abs(fit.scale * rules.nominal_inverse - 1);
      if (deviation < rules.tight ||
          (deviation < rules.loose &&
           covered_percent(points, rules.extent) > rules.min_cover_percent)) {
        return {fit.scale, fit.offset};
      }
    }
    if (!skip_worst(points, fit)) break;
  }
  const double nominal = 1 / rules.nominal_inverse;
  // The free fits may have dropped sound points while looking for a scale, so the offset is fitted
  // from the caller's flags again.
  points.skip1 = skip1, points.skip2 = skip2;
  while (true) {
    fit_line_fixed_scale(points, nominal, fit);
    if (!fit.fitted || fit.used == 0) return {nominal, 0};
    if (fit.worst < rules.tolerance || !skip_worst(points, fit)) return {nominal, fit.offset};
  }
}

CardLayout fit_card_layout(std::span<const zone_settings_type> zones, const Vector<bool>& found,
                           std::span<const Rect> boxes, int page_width, int page_height,
                           double tolerance) {
  FitPoints vertical, horizontal;
  for (int z = 0; z < count_of(zones); ++z) {
    if (!found[z]) continue;
    const zone_line_settings_type& line = zones[z].lines.front();
    vertical.add(line.median_y1, boxes[z].top, false, line.median_y2, boxes[z].bottom, false);
    // Only an aligned edge has a fixed place on the card; the other one varies with the length of
    // the text and would bend the scale. A field aligned on neither side adds no horizontal point.
    horizontal.add(line.median_x1, boxes[z].left, !line.aligned_left, line.median_x2,
                   boxes[z].right, !line.aligned_right);
  }
  CardLayout layout;
  const AxisFit y = fit_axis_robust(vertical, {.extent = template_height(zones),
                                               .nominal_inverse = 10000.0 / page_height,
                                               .tolerance = tolerance,
                                               .tight = 0.1,
                                               .loose = 0.2});
  const AxisFit x = fit_axis_robust(horizontal, {.extent = template_width(zones),
                                                 .nominal_inverse = 10000.0 / page_width,
                                                 .tolerance = tolerance,
                                                 .tight = 0.07,
                                                 .loose = 0.2});
  layout.scale_y = y.scale, layout.offset_y = y.offset;
  layout.scale_x = x.scale, layout.offset_x = x.offset;
  return layout;
}

int template_width(std::span<const zone_settings_type> zones) {
  int left = 10000, right = 0;
  for (const zone_settings_type& zone : zones) {
    const auto [first, last] = field_edges(zone);
    left = std::min(left, first), right = std::max(right, last);
  }
  return right - left;
}

int template_height(std::span<const zone_settings_type> zones) {
  int top = 10000, bottom = 0;
  for (const zone_settings_type& zone : zones) {
    top = std::min(top, zone.lines.front().median_y1);
    bottom = std::max(bottom, zone.lines.front().median_y2);
  }
  return bottom - top;
}

}  // namespace eqpx
