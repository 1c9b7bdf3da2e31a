// Reads the placed fields of an ID card, retries weak readings with the zone's second way of
// binarising, and makes a result line of each.

#include <algorithm>
#include <cstdlib>

#include "engine/core/bits.h"
#include "engine/core/color_levels.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/imaging/tone/convert.h"
#include "engine/records/field_template.h"
#include "engine/records/network_slots.h"
#include "engine/text/recognition/language/language_options.h"
#include "engine/text/recognition/reading_quality.h"
#include "engine/zones/common/ink_emphasis.h"
#include "engine/zones/common/zone_binarize.h"
#include "engine/zones/common/zone_colour.h"
#include "engine/zones/id_card/card_state.h"
#include "engine/zones/id_card/edge_candidates.h"
#include "engine/zones/id_card/field_text.h"

namespace eqpx {
namespace {

constexpr double kLowestAcceptable = 0.05;
constexpr std::string_view kSecurityCodeLabel = "CVV";
constexpr int kBandTolerancePercent = 19;

void move_line(text_line_type& line, Point by) {
  const auto move = [&](tetragon_type& t) {
    for (double_point_type* p : {&t.top_left, &t.top_right, &t.bottom_left, &t.bottom_right}) {
      p->x += by.x, p->y += by.y;
    }
  };
  move(line.corners);
  for (tetragon_type& box : line.char_boxes) move(box);
}

text_line_type field_line(const CardState& state, int z, bool second_reading) {
  const zone_settings_type& zone = state.zone(z);
  const zone_line_settings_type& first = zone.lines.front();
  text_line_type line;
  line.label = first.labels.empty() ? String() : first.labels.front();
  line.field_type = first.field_type;
  line.field_template = first.field_template;
  line.field_labels = first.field_format.substr(0, kMaxFieldLabelsLength);
  line.net_index = first.net_index;
  const zone_extract_settings_type& settings = state.settings;
  if (line.net_index == char_slot::kLatinGeneric) {
    set_language_options_from_country(line, settings.countries, settings.languages);
  } else {
    line.language_flags = parse_country_options(settings.countries, settings.languages);
  }
  set_language_options_from_codes(line.field_labels, line.language_flags);
  if (!second_reading && line.label == kSecurityCodeLabel)
    line.net_index = char_slot::kCardSecurityCode;
  line.kind = LineKind::kMachinePrint;
  line.direction = LineDirection::kHorizontal;
  line.measure_blanks = zone.intermittent;
  line.aligned_left = first.aligned_left;
  line.aligned_right = first.aligned_right;
  line.drop_end_comma = !zone.keep_end_comma;
  line.fixed_pitch = zone.fixed_pitch;
  line.context_rules_flag = zone.mixed_digit_alpha;
  const int height = state.search[z].expected_line_height;
  line.stroke_width = std::max(1, height / 5);
  line.expected_char_height = height;
  const zone_line_hints& hints = second_reading ? first.alt_hints : first.hints;
  line.blank_percent = hints.stroke_thickness;
  line.space_gap_percent = hints.blank_threshold;
  line.space_cut_percent = hints.crop_blank_threshold;
  line.partner_rule_flag = hints.aspect_0o_threshold;
  return line;
}

bool is_picture(const zone_settings_type& zone) { return is_photo(zone) || is_signature(zone); }

int min_length_of(std::string_view pattern) {
  return is_free_text_template(pattern) ? 1 : field_template_min_length(pattern);
}

ReadingQuality quality_of(const text_line_type& line) {
  return count_low_confidence_chars(line.text, line.char_conf);
}

// Narrows the field's columns to its inked run around the found box, within the band of its line.
void refine_columns(CardState& state, int z, const ink_emphasis_type& ink) {
  const Rect g = state.located[z].box;
  Rect& f = state.reference[z];
  const Image& field = state.field_images[z];
  if (field.empty()) return;
  const ZoneColorFlags flags =
      ink.mode == static_cast<int>(InkMode::kRed)    ? single_color_flag(kRedZoneColor)
      : ink.mode == static_cast<int>(InkMode::kBlue) ? single_color_flag(kBlueZoneColor)
                                                     : ZoneColorFlags{};
  RowProfiles profiles;
  if (failed(
          zone_row_transition_profiles(g, flags, 0, g.width(), 0, field, state.work, profiles))) {
    return;
  }
  const int h = g.height(), e = std::max(state.search[z].expected_line_height, 1);
  const std::array<EdgePeak, 2> tops =
      find_edge_candidates(profiles.top_edges, 1, std::max(h / 3, 1), h / 10);
  const std::array<EdgePeak, 2> bottoms =
      find_edge_candidates(profiles.bottom_edges, -1, std::min(2 * h / 3, h - 1), h / 10);
  int band_top = tops[0].row, band_bottom = bottoms[0].row, best = -1;
  for (const auto& [top, bottom] :
       {std::pair{tops[0], bottoms[0]}, std::pair{tops[1], bottoms[0]},
        std::pair{tops[0], bottoms[1]}, std::pair{tops[1], bottoms[1]}}) {
    if (top.row < 0 || bottom.row < 0) continue;
    if (std::abs(bottom.row - top.row + 1 - e) * 100 / e > kBandTolerancePercent) continue;
    if (top.peak + bottom.peak > best) {
      best = top.peak + bottom.peak, band_top = top.row, band_bottom = bottom.row;
    }
  }
  const double ratio = static_cast<double>(band_bottom - band_top + 1) / e;
  if (best < 0 || ratio < 0.8 || ratio > 1.2) band_top = tops[0].row, band_bottom = bottoms[0].row;
  Vector<int> counts(field.width(), 0);
  for (int y = std::max(band_top + 1, 0); y <= std::min(band_bottom - 2, field.height() - 1); ++y) {
    for (int x = 2; x < field.width() - 3; ++x) counts[x] += is_black(field.row(y), x);
  }
  const Vector<int> smoothed = smooth_int_profile(counts, 1);
  const auto inked = [&](int x) { return smoothed[x] > h / 20; };
  const int last = field.width() - 1;
  int left = std::clamp(f.left - g.left, 0, last), right = std::clamp(f.right - g.left, 0, last);
  int x = left;
  while (x >= 0 && !inked(x)) --x;
  if (x >= 0) {
    while (x > 0 && inked(x - 1)) --x;
    left = x;
  } else {
    x = left;
    while (x <= last && !inked(x)) ++x;
    if (x > last) return;
    left = x;
  }
  x = right;
  while (x <= last && !inked(x)) ++x;
  if (x <= last) {
    while (x < last && inked(x + 1)) ++x;
    right = x;
  } else {
    x = right;
    while (x >= 0 && !inked(x)) --x;
    if (x >= 0) right = x;
  }
  f.left = g.left + left, f.right = g.left + right;
  f.top = g.top, f.bottom = g.bottom;
}

Status read_field(CardState& state, int z, Vector<text_line_type>& lines) {
  const zone_settings_type& zone = state.zone(z);
  const zone_line_settings_type& first = zone.lines.front();
  const Rect g = state.located[z].box;
  Image cut;
  EQPX_TRY(image_create_from_rect(state.work, g, cut));
  int rg = zone.delta_rg.median, rb = zone.delta_rb.median, gb = zone.delta_gb.median;
  if (zone.invert) {
    copy_inverted_pixels(cut, cut);
    rg = rb = gb = 0;
  }
  const ink_emphasis_type ink = choose_ink_emphasis(rg, rb, gb, zone.penalty_coe);
  Image gray;
  EQPX_TRY(convert_to_gray_with_ink_emphasis(nullptr, &gray, cut, ink));

  text_line_type line = field_line(state, z, false);
  const bool readable = !first.skip_ocr && !is_picture(zone);
  const bool recognise = state.settings.perform_recognition && readable;
  Image& image = state.field_images[z];
  EQPX_TRY(binarize_and_recognize_zone(
      {&state.store, state.bag, zone.binarization_method, recognise}, line, image, gray));
  if (readable) {
    trim_field_marks(line, zone.keep_end_comma, first.aligned_left, first.aligned_right);
    const ReadingQuality quality = quality_of(line);
    const int min_length = min_length_of(first.field_template);
    const bool stands =
        quality.weak == 0 && quality.lowest_acceptable >= kLowestAcceptable &&
        (is_free_text_template(first.field_template) || quality.length >= min_length);
    if (!stands) {
      text_line_type second = field_line(state, z, true);
      Image& spare = state.field_images.back();
      spare = Image();
      EQPX_TRY(binarize_and_recognize_zone({&state.store, state.bag, zone.alt_binarization_method,
                                            state.settings.perform_recognition},
                                           second, spare, gray));
      trim_field_marks(second, zone.keep_end_comma, first.aligned_left, first.aligned_right);
      if (is_better_recognition(min_length, quality, quality_of(second))) {
        line = std::move(second);
        image = std::move(spare);
      }
    }
    move_line(line, {g.left, g.top});
  } else {
    line.clear_text();
    if (is_photo(zone)) {
      for (char c : std::string_view("PHOTO")) line.append_char(c, 1.0);
      state.reference[z] = g;
    } else if (is_signature(zone)) {
      for (char c : std::string_view("SIGNATURE")) line.append_char(c, 1.0);
    }
    line.corners = corners_of(state.reference[z]);
  }
  if (readable && !line.text.empty()) refine_columns(state, z, ink);
  lines.push_back(std::move(line));
  return Status::kOk;
}

// The fields' columns by a last fit of their aligned edges, else their search columns.
void fit_final_columns(CardState& state) {
  FitPoints points;
  for (int z = 0; z < state.zone_count(); ++z) {
    const zone_line_settings_type& line = state.zone(z).lines.front();
    points.add(line.median_x1, state.reference[z].left, !line.aligned_left, line.median_x2,
               state.reference[z].right, !line.aligned_right);
  }
  const int extent = template_width(state.settings.zones);
  const double nominal_inverse = 10000.0 / state.width;
  const AxisFit fit = fit_axis_robust(points, {.extent = extent,
                                               .nominal_inverse = nominal_inverse,
                                               .tolerance = state.tolerance,
                                               .tight = 0.07,
                                               .loose = 0.2});
  int lo = 10000, hi = 0;
  for (int i = 0; i < count_of(points.p1); ++i) {
    if (!points.skip1[i]) lo = std::min(lo, points.p1[i]), hi = std::max(hi, points.p1[i]);
    if (!points.skip2[i]) lo = std::min(lo, points.p2[i]), hi = std::max(hi, points.p2[i]);
  }
  const double deviation = std::abs(fit.scale * nominal_inverse - 1);
  const bool trusted = deviation < 0.07 ||
                       (deviation < 0.2 && extent > 0 && 100 * std::max(hi - lo, 0) / extent > 70);
  for (int z = 0; z < state.zone_count(); ++z) {
    const zone_line_settings_type& line = state.zone(z).lines.front();
    const SearchBox& search = state.search[z];
    Rect& f = state.reference[z];
    const int v =
        trusted ? round_template(line.median_x1 * fit.scale + fit.offset) : search.box.left;
    const int w =
        trusted ? round_template(line.median_x2 * fit.scale + fit.offset) : search.box.right;
    const int m = search.expected_max_width;
    if (line.aligned_left && !line.aligned_right) {
      f.left = v, f.right = std::min(v + m, state.width - 1);
    } else if (line.aligned_right && !line.aligned_left) {
      f.left = std::max(w - m, 0), f.right = w;
    } else if (line.aligned_center) {
      const int c = (v + w) / 2;
      f.left = std::max(c - m / 2, 0), f.right = std::min(c + m / 2, state.width - 1);
    } else {
      f.left = search.box.left, f.right = search.box.right;
    }
    f.top = std::clamp(f.top, 0, state.height - 1);
    f.bottom = std::clamp(f.bottom, 0, state.height - 1);
  }
}

// Copies the field's ink inside its final box into the output, and gives the line that box.
void finish_field(CardState& state, int z, MutableImageView output, text_line_type& line) {
  const zone_settings_type& zone = state.zone(z);
  const Rect g = state.located[z].box, f = state.reference[z];
  Interval rows{std::max(f.top - g.top, 0), std::min(f.bottom - g.top, g.height() - 1)};
  Interval columns{std::max(f.left - g.left, 0), std::min(f.right - g.left, g.width() - 1)};
  if (rows.last <= rows.first) rows = {0, g.height() - 1};
  if (columns.last <= columns.first) columns = {0, g.width() - 1};
  const Image& field = state.field_images[z];
  if (output.is_bitonal() && !is_photo(zone) && !field.empty()) {
    for (int y = rows.first; y <= std::min(rows.last, field.height() - 1); ++y) {
      for (int x = columns.first; x <= std::min(columns.last, field.width() - 1); ++x) {
        if (is_black(field.row(y), x) && output.bounds().contains(g.left + x, g.top + y)) {
          set_black(output.row(g.top + y), g.left + x);
        }
      }
    }
  }
  if (is_picture(zone)) return;
  line.corners = corners_of(
      {g.left + columns.first, g.top + rows.first, g.left + columns.last, g.top + rows.last});
  line.words.clear();
  if (state.settings.perform_recognition) clean_field_text(line);
}

}  // namespace

Status read_card_fields(CardState& state, MutableImageView output, Vector<text_line_type>& lines,
                        int old_count) {
  EQPX_TRY(image_copy_pixels(state.page, state.work));
  Vector<Rect> regions;
  for (const GrownBox& box : state.located) regions.push_back(box.box);
  ChannelGains gains;
  EQPX_TRY(normalize_color_channels(state.work, regions, {15, 240, 5, 999.9}, gains));
  for (int z = 0; z < state.zone_count(); ++z) EQPX_TRY(read_field(state, z, lines));
  fit_final_columns(state);
  for (int z = 0; z < state.zone_count(); ++z) {
    finish_field(state, z, output, lines[old_count + z]);
  }
  if (!state.settings.report_empty_fields) {
    Vector<text_line_type> kept(lines.begin(), lines.begin() + old_count);
    for (int z = 0; z < state.zone_count(); ++z) {
      text_line_type& line = lines[old_count + z];
      if (!line.text.empty() || state.zone(z).lines.front().skip_ocr)
        kept.push_back(std::move(line));
    }
    lines = std::move(kept);
  }
  return Status::kOk;
}

}  // namespace eqpx
