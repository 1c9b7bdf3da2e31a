// The linear map from an ID card's template (10000 x 10000 units) to the page, fitted apart for
// each axis over the fields whose boxes are known, robustly: points that disagree are dropped one
// by one, and with too few left the scale falls back to the nominal one.
#pragma once

#include <span>

#include "engine/core/geometry.h"
#include "engine/core/memory.h"
#include "engine/records/settings/zone_settings.h"

namespace eqpx {

// Two sets of (template, page) points, such as the tops and bottoms of fields.
struct FitPoints {
  Vector<int> t1, p1, t2, p2;
  Vector<bool> skip1, skip2;

  void add(int template1, int page1, bool skip_first, int template2, int page2, bool skip_second);
};

struct LineFitResult {
  double scale = 1;
  double offset = 0;
  double worst = -1;  // The largest residual, at worst1 of set 1 or worst2 of set 2.
  int worst1 = -1;
  int worst2 = -1;
  int used = 0;
  bool fitted = false;
};

// Least squares over the points not skipped. Nothing is fitted without a point.
void fit_line_robust_free(const FitPoints& points, LineFitResult& fit);
void fit_line_fixed_scale(const FitPoints& points, double scale, LineFitResult& fit);

struct AxisFitRules {
  int extent = 0;  // Of the template on this axis.
  int min_cover_percent = 70;
  double nominal_inverse = 1;  // 10000 / the page's extent.
  double tolerance = 0;        // The largest residual, in pixels, that agrees.
  double tight = 0;            // Deviations of the scale from the nominal one that are accepted
  double loose = 0;            // always, and when the points cover enough of the template.
};

struct AxisFit {
  double scale = 1;
  double offset = 0;
};

// Changes the skip flags of `points`.
AxisFit fit_axis_robust(FitPoints& points, const AxisFitRules& rules);

// page y = scale_y * template y + offset_y, and likewise for x.
struct CardLayout {
  double scale_y = 1;
  double offset_y = 0;
  double scale_x = 1;
  double offset_x = 0;
};

// Over the zones with `found` set, whose page boxes are `boxes`; tolerance in pixels.
CardLayout fit_card_layout(std::span<const zone_settings_type> zones, const Vector<bool>& found,
                           std::span<const Rect> boxes, int page_width, int page_height,
                           double tolerance);

// The horizontal extent of the template's fields, by their alignment; and the vertical one.
int template_width(std::span<const zone_settings_type> zones);
int template_height(std::span<const zone_settings_type> zones);

}  // namespace eqpx
