// The fitted template process: each zone is one field, and the edges of the zones that the
// template aligns are fitted by lines across the form so that they agree.

#include <algorithm>
#include <cmath>

#include "engine/core/bits.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/zones/common/line_alignment.h"
#include "engine/zones/common/zone_images.h"
#include "engine/zones/form/ink_rows.h"
#include "engine/zones/form/template_zones.h"
#include "numeric/line_fit.h"

namespace eqpx {
namespace {

struct FittedZone {
  Rect template_box;  // In pixels.
  Rect box;           // Grown.
  int text_top = 0;   // Page rows and columns.
  int text_bottom = 0;
  int left = 0;
  int right = 0;
  std::array<int, 3> left_candidates{};
  std::array<int, 3> right_candidates{};
  bool searched = false;
};

struct FitPoints {
  Vector<int> rows;
  Vector<int> shifts;
};

Vector<int> middle_column_profile(ImageView bitonal, int top, int bottom) {
  const int width = bitonal.width();
  Vector<int> counts(width, 0);
  for (int y = std::max(top + 1, 0); y <= std::min(bottom - 2, bitonal.height() - 1); ++y) {
    const uint8_t* bits = bitonal.row(y);
    for (int x = 2; x < width - 3; ++x) counts[x] += is_black(bits, x);
  }
  return smooth_int_profile(counts, 1);
}

// The candidate nearest to `predicted` and closer than `snap`, or the prediction.
int snap_edge(int predicted, const std::array<int, 3>& candidates, int origin, int snap) {
  int edge = predicted, nearest = snap;
  for (int candidate : candidates) {
    if (candidate == kNoCandidate) continue;
    const int distance = std::abs(origin + candidate - predicted);
    if (distance < nearest) nearest = distance, edge = origin + candidate;
  }
  return edge;
}

int round_half_up(double value) { return static_cast<int>(std::floor(value + 0.5)); }

const LineFit* choose_model(const LineFit& own, const LineFit& other, bool both_aligned) {
  if (own.valid()) return &own;
  return other.valid() && both_aligned ? &other : nullptr;
}

// The run over a form's zones: first each zone is searched and drawn, then the lines fitted
// through the aligned edges move each zone's reported edges.
struct FittedRun {
  MutableImageView output;
  ImageView page;
  const BinarizerSettings& binarizer;
  int y_dpi;
  int growth;  // Pixels added around each zone's template box.
  int snap;    // How far, in pixels, an edge candidate may lie from the fitted line.
  Vector<zone_settings_type> zones;
  Vector<FittedZone> fitted;
  FitPoints left_points, right_points;

  int margin_rows(int margin) const { return margin * y_dpi / 500; }

  Status place_zone(int index);
  Status search_zone(int index);
  void report_zone(int index, const LineFit& left_fit, const LineFit& right_fit,
                   Vector<text_line_type>& records) const;
  void clear_beyond_edges(const FittedZone& found, int left, int right, int top, int bottom) const;
};

// Scales the zone's template box to the page and grows it.
Status FittedRun::place_zone(int index) {
  zone_settings_type& zone = zones[index];
  FittedZone& found = fitted[index];
  found.template_box = {from_template_units(zone.box.left, page.x_dpi()),
                        from_template_units(zone.box.top, y_dpi),
                        from_template_units(zone.box.right, page.x_dpi()),
                        from_template_units(zone.box.bottom, y_dpi)};
  zone.lines.front().height = found.template_box.height();
  found.box = found.template_box.widened(growth, growth).clamped_to(page.bounds());
  const Rect& box = found.box;
  if (box.left >= box.right - 7 || box.top >= box.bottom - 7) {
    return return_error(Status::kImageParam);
  }
  return Status::kOk;
}

// Finds the zone's text rows and edges, keeps the aligned edges as points of the fits, and
// draws the zone's ink.
Status FittedRun::search_zone(int index) {
  const zone_settings_type& zone = zones[index];
  FittedZone& found = fitted[index];
  const Rect& box = found.box;
  Image bitonal;
  EQPX_TRY(binarize_form_zone(page, zone, box, binarizer, bitonal));

  const zone_line_settings_type& line = zone.lines.front();
  TextBlock rows = find_zone_ink_rows(bitonal, line.height);
  if (!rows.top_found) rows.top = 0;
  if (!rows.bottom_found) rows.bottom = box.height();
  const int text_height = rows.bottom - rows.top;
  const LineAlignment edges = search_zone_line_alignment(
      middle_column_profile(bitonal, rows.top, rows.bottom),
      {.line_height = text_height,
       .edge_margin = growth,
       .gap_limit = 3 * text_height,
       .expected_width = std::min(text_height, 3 * found.template_box.width() / 4),
       .want_candidates = true});
  found.searched = true;
  found.text_top = box.top + rows.top;
  found.text_bottom = box.top + rows.bottom;
  found.left = box.left + edges.starts[0];
  found.right = box.left + edges.ends[0];
  found.left_candidates = edges.left_candidates;
  found.right_candidates = edges.right_candidates;
  if (line.aligned_left && edges.left_candidates[0] != kNoCandidate) {
    left_points.rows.push_back(found.text_top);
    left_points.shifts.push_back(edges.left_candidates[0] + box.left - found.template_box.left);
  }
  if (line.aligned_right && edges.right_candidates[0] != kNoCandidate) {
    right_points.rows.push_back(found.text_top);
    right_points.shifts.push_back(edges.right_candidates[0] + box.left - found.template_box.right);
  }
  const int first = std::max(0, rows.top - margin_rows(line.margin_top));
  const int end = std::min(box.height() - 1, rows.bottom + margin_rows(line.margin_bot));
  draw_zone_field(output, page, bitonal, {box.left, box.top},
                  {edges.starts[0], first, edges.ends[0] - 1, end - 1});
  return Status::kOk;
}

// Snaps the zone's edges to the fitted lines, adds its record and clears what lies beyond.
void FittedRun::report_zone(int index, const LineFit& left_fit, const LineFit& right_fit,
                            Vector<text_line_type>& records) const {
  const FittedZone& found = fitted[index];
  const zone_line_settings_type& line = zones[index].lines.front();
  // Zones that were never searched, as on a gray page, have no edges to report.
  if (!found.searched || line.labels.empty()) return;
  const bool both = line.aligned_left && line.aligned_right;
  const auto fitted_edge = [&](const LineFit& model, int template_edge,
                               const std::array<int, 3>& candidates) {
    const int predicted =
        round_half_up(found.text_top * model.slope + template_edge + model.offset);
    return snap_edge(predicted, candidates, found.box.left, snap);
  };
  int left = found.left, right = found.right;
  if (const LineFit* model = choose_model(left_fit, right_fit, both)) {
    left = fitted_edge(*model, found.template_box.left, found.left_candidates);
  }
  if (const LineFit* model = choose_model(right_fit, left_fit, both)) {
    right = fitted_edge(*model, found.template_box.right, found.right_candidates);
  }
  left = std::clamp(left, 0, output.width());
  right = std::clamp(right, 0, output.width());
  const int top = std::max(0, found.text_top - margin_rows(line.margin_top));
  const int bottom =
      std::min(output.height() - 1, found.text_bottom + margin_rows(line.margin_bot));
  records.push_back(make_field_line(line, 0, {left, top, right, bottom}));
  clear_beyond_edges(found, left, right, top, bottom);
}

// What was drawn beyond the fitted edges goes.
void FittedRun::clear_beyond_edges(const FittedZone& found, int left, int right, int top,
                                   int bottom) const {
  const bool bitonal = output.is_bitonal();
  for (const Interval cut : {Interval{found.left, left - 1}, Interval{right + 1, found.right}}) {
    const Rect area = Rect{cut.first, top, cut.last, bottom}.clipped_to(output.bounds());
    if (area.empty()) continue;
    if (bitonal) {
      bitonal_fill_rect(output, area, true);
    } else {
      for (int y = area.top; y <= area.bottom; ++y) {
        std::fill_n(output.pixel(area.left, y), area.width() * output.channels(), kWhite);
      }
    }
  }
}

}  // namespace

Status extract_template_zones_fitted(const zone_extract_settings_type& settings,
                                     text_line_list_type& list, MutableImageView output,
                                     ImageView page, ImageView page_bitonal,
                                     const BinarizerSettings& binarizer) {
  EQPX_TRY(check_template_inputs(settings, page, page_bitonal));
  const int y_dpi = page.y_dpi();
  FittedRun run{.output = output,
                .page = page,
                .binarizer = binarizer,
                .y_dpi = y_dpi,
                .growth = y_dpi / 25,
                .snap = y_dpi / 50,
                .zones = settings.zones,
                .fitted = Vector<FittedZone>(settings.zones.size()),
                .left_points = {},
                .right_points = {}};
  for (int index = 0; index < count_of(run.zones); ++index) {
    EQPX_TRY(run.place_zone(index));
    if (page.is_color()) EQPX_TRY(run.search_zone(index));
  }

  const double tolerance = y_dpi / 125;
  const LineFit left_fit =
      fit_line_lms_int(run.left_points.rows, run.left_points.shifts, 3, tolerance);
  const LineFit right_fit =
      fit_line_lms_int(run.right_points.rows, run.right_points.shifts, 2, tolerance);

  Vector<text_line_type> records = list.lines;
  for (int index = 0; index < count_of(run.zones); ++index) {
    run.report_zone(index, left_fit, right_fit, records);
  }
  list.lines = std::move(records);
  list.done = true;
  return Status::kOk;
}

}  // namespace eqpx
