// Reads the placed fields of an ID card, retries weak readings with the zone's second way of
// binarising, and makes a result line of each.

#include <algorithm>
#include <cstdlib>
#include <optional>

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

// Confidence floor for keeping a first reading; reading_stands compares the lowest acceptable
// character with it.
constexpr double kLowestAcceptable = 0.05;
constexpr std::string_view kSecurityCodeLabel = "CVV";
constexpr int kBandTolerancePercent = 19;

// Brings a line from coordinates of the field image to those of the page. The words are not moved
// along; finish_field clears them for text fields.
void move_line(text_line_type& line, Point by) {
  const auto move = [&](tetragon_type& t) {
    for (double_point_type* p : {&t.top_left, &t.top_right, &t.bottom_left, &t.bottom_right}) {
      p->x += by.x, p->y += by.y;
    }
  };
  move(line.corners);
  for (tetragon_type& box : line.char_boxes) move(box);
}

// Gathers what the recogniser must know of zone z before any pixel is read. Both readings share
// all of it but the hints and, for the security code, the network, so they differ by little more
// than their binarisation.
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
  // Runs after either branch above, because it works on the flags they have just set.
  set_language_options_from_codes(line.field_labels, line.language_flags);
  // The special network serves the first reading only; the second falls back on the zone's own,
  // which gives a weak code another chance.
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
  // A fifth of the height, but at least one pixel: height 32 gives 6, height 4 would give 0 and is
  // raised to 1.
  line.stroke_width = std::max(1, height / 5);
  line.expected_char_height = height;
  const zone_line_hints& hints = second_reading ? first.alt_hints : first.hints;
  line.blank_percent = hints.stroke_thickness;
  line.space_gap_percent = hints.blank_threshold;
  line.space_cut_percent = hints.crop_blank_threshold;
  line.partner_rule_flag = hints.aspect_0o_threshold;
  return line;
}

// Free text has no length to parse from its template, so a single character is enough.
int min_length_of(std::string_view pattern) {
  return is_free_text_template(pattern) ? 1 : field_template_min_length(pattern);
}

ReadingQuality quality_of(const text_line_type& line) {
  return count_low_confidence_chars(line.text, line.char_conf);
}

// Modes other than red and blue yield no flags, so the row profiles are then taken without a
// colour preference.
ZoneColorFlags ink_colour_flags(const ink_emphasis_type& ink) {
  if (ink.mode == static_cast<int>(InkMode::kRed)) return single_color_flag(kRedZoneColor);
  if (ink.mode == static_cast<int>(InkMode::kBlue)) return single_color_flag(kBlueZoneColor);
  return {};
}

// The field image's rows of its text line: the pair of strongest top and bottom edges whose
// distance is nearest the expected height, else the strongest of each.
Interval text_line_rows(const RowProfiles& profiles, int field_height, int expected_height) {
  // Tops are sought with the upper third as limit and bottoms with the lower third: a field of 60
  // rows passes 20 for the tops and 40 for the bottoms.
  const int third = std::max(field_height / 3, 1);
  const std::array<EdgePeak, 2> tops =
      find_edge_candidates(profiles.top_edges, 1, third, field_height / 10);
  const std::array<EdgePeak, 2> bottoms =
      find_edge_candidates(profiles.bottom_edges, -1,
                           std::min(2 * field_height / 3, field_height - 1), field_height / 10);
  Interval band{tops[0].row, bottoms[0].row};
  int best = -1;
  for (const auto& [top, bottom] :
       {std::pair{tops[0], bottoms[0]}, std::pair{tops[1], bottoms[0]},
        std::pair{tops[0], bottoms[1]}, std::pair{tops[1], bottoms[1]}}) {
    // A negative row marks a candidate that was not found.
    if (top.row < 0 || bottom.row < 0) continue;
    const int height = bottom.row - top.row + 1;
    // The division truncates, so an expected height of 30 admits 25 to 35 rows: 35 is off by 16
    // percent, 36 by 20. expected_height must not be zero, which refine_columns ensures.
    if (std::abs(height - expected_height) * 100 / expected_height > kBandTolerancePercent) {
      continue;
    }
    // Among pairs of fitting height the largest sum of peaks wins, not the closest height. On a
    // tie the earlier pair stays, and the list begins with the two strongest edges.
    if (top.peak + bottom.peak > best) best = top.peak + bottom.peak, band = {top.row, bottom.row};
  }
  const double ratio = static_cast<double>(band.last - band.first + 1) / expected_height;
  // With no fitting pair `best` is still -1, and the strongest edges stand whatever their
  // distance. A row may then be -1, which band_column_profile tolerates.
  if (best < 0 || ratio < 0.8 || ratio > 1.2) band = {tops[0].row, bottoms[0].row};
  return band;
}

// The smoothed black pixels of each column of the field image within the band.
Vector<int> band_column_profile(const Image& field, Interval band) {
  // One count per image column, margins included, so that an index into the profile is a column of
  // the field.
  Vector<int> counts(field.width(), 0);
  // The edge rows themselves are left out: a band from 10 to 40 counts rows 11 to 38. A missing
  // bottom edge makes the range empty and the counts stay zero, which later reads as no ink.
  for (int y = std::max(band.first + 1, 0); y <= std::min(band.last - 2, field.height() - 1); ++y) {
    for (int x = 2; x < field.width() - 3; ++x) counts[x] += is_black(field.row(y), x);
  }
  return smooth_int_profile(counts, 1);
}

// From column `from`, the outer end of the first inked run towards `outward` (+1 or -1), else
// the nearest inked column the other way; none when no column is inked.
template <class Inked>
std::optional<int> ink_run_end(Inked inked, int from, int outward, int last) {
  // `last` is itself a valid column. Every access to `inked` is guarded by this test, since the
  // profile behind it has no bounds check.
  const auto inside = [&](int x) { return x >= 0 && x <= last; };
  int x = from;
  while (inside(x) && !inked(x)) x += outward;
  // With ink in columns 20 to 40 and `outward` -1, a start at 30 or at 45 ends at 20.
  if (inside(x)) {
    while (inside(x + outward) && inked(x + outward)) x += outward;
    return x;
  }
  // Nothing lies outward, so the box was too wide on this side. With the same ink, a start at 10
  // turns round and stops at 20, the first ink it meets.
  x = from;
  while (inside(x) && !inked(x)) x -= outward;
  if (inside(x)) return x;
  return std::nullopt;
}

// Narrows the field's columns to its inked run around the found box, within the band of its line.
void refine_columns(CardState& state, int field_index, const ink_emphasis_type& ink) {
  const Rect located = state.located[field_index].box;
  Rect& reference = state.reference[field_index];
  const Image& field = state.field_images[field_index];
  if (field.empty()) return;
  RowProfiles profiles;
  // The refinement is optional: if the profiles fail, the reference box stays as it was and the
  // reading goes on.
  if (failed(zone_row_transition_profiles(located, ink_colour_flags(ink), 0, located.width(), 0,
                                          field, state.work, profiles))) {
    return;
  }
  const int field_height = located.height();
  const int expected_height = std::max(state.search[field_index].expected_line_height, 1);
  const Interval band = text_line_rows(profiles, field_height, expected_height);
  const Vector<int> smoothed = band_column_profile(field, band);
  // The threshold grows with the field: at 60 rows a column needs more than 3 black pixels in the
  // smoothed profile.
  const auto inked = [&](int x) { return smoothed[x] > field_height / 20; };
  const int last = field.width() - 1;
  // The reference box may reach beyond the field image, and an unclamped column would make
  // ink_run_end find nothing where it starts.
  const int left = std::clamp(reference.left - located.left, 0, last);
  const int right = std::clamp(reference.right - located.left, 0, last);
  const std::optional<int> ink_left = ink_run_end(inked, left, -1, last);
  // The search covers both directions, so no result means that no column is inked and the right
  // side need not be tried.
  if (!ink_left) return;
  const int ink_right = ink_run_end(inked, right, 1, last).value_or(right);
  // Back to page columns. The rows become those of the whole located box, not of the narrower
  // band, which served only to count ink.
  reference.left = located.left + *ink_left, reference.right = located.left + ink_right;
  reference.top = located.top, reference.bottom = located.bottom;
}

// Whether a reading is good enough to keep without a second one.
bool reading_stands(const zone_line_settings_type& first, const ReadingQuality& quality) {
  // All conditions must hold: no weak character, none below the floor and, unless the template is
  // free text, enough characters for its minimum length.
  return quality.weak == 0 && quality.lowest_acceptable >= kLowestAcceptable &&
         (is_free_text_template(first.field_template) ||
          quality.length >= min_length_of(first.field_template));
}

// Reads the field again by the zone's second way of binarising, and keeps the better reading.
Status read_field_again(CardState& state, int field_index, ImageView gray, text_line_type& line,
                        Image& image) {
  const zone_settings_type& zone = state.zone(field_index);
  const zone_line_settings_type& first = zone.lines.front();
  text_line_type second = field_line(state, field_index, true);
  // The last element of field_images is scratch space for second readings, so it must not be the
  // image of a zone. It is emptied first, so nothing of an earlier field's retry is left in it.
  Image& spare = state.field_images.back();
  spare = Image();
  EQPX_TRY(binarize_and_recognize_zone(
      {&state.store, state.bag, zone.alt_binarization_method, state.settings.perform_recognition},
      second, spare, gray));
  // The first reading was trimmed in read_field already; trimming this one too lets the two be
  // compared on equal terms.
  trim_field_marks(second, zone.keep_end_comma, first.aligned_left, first.aligned_right);
  if (is_better_recognition(min_length_of(first.field_template), quality_of(line),
                            quality_of(second))) {
    // Text and image change together, because finish_field later draws the pixels that belong to
    // the text kept here.
    line = std::move(second);
    image = std::move(spare);
  }
  return Status::kOk;
}

// The field's ink emphasis by the zone's colour differences, none for an inverted zone, which
// `cut` is then turned into.
ink_emphasis_type field_ink_emphasis(const zone_settings_type& zone, Image& cut) {
  // Changes `cut` in place when the zone is inverted, so it has to run before the gray conversion,
  // which expects the emphasis and the pixels to match.
  int rg = zone.delta_rg.median, rb = zone.delta_rb.median, gb = zone.delta_gb.median;
  if (zone.invert) {
    copy_inverted_pixels(cut, cut);
    rg = rb = gb = 0;
  }
  return choose_ink_emphasis(rg, rb, gb, zone.penalty_coe);
}

// A photo or signature, or a field not to be read: its type as text, over its reference box.
void name_unread_field(CardState& state, int field_index, text_line_type& line) {
  const zone_settings_type& zone = state.zone(field_index);
  line.clear_text();
  if (is_photo(zone)) {
    for (char c : std::string_view("PHOTO")) line.append_char(c, 1.0);
    // Pictures skip refine_columns, so the reference is set to the located box here.
    state.reference[field_index] = state.located[field_index].box;
  } else if (is_signature(zone)) {
    for (char c : std::string_view("SIGNATURE")) line.append_char(c, 1.0);
  }
  // Final for pictures, since finish_field returns before it sets corners. A text field that is
  // merely skipped gets new ones there.
  line.corners = corners_of(state.reference[field_index]);
}

// Cuts the field from the normalised page, binarises and reads it, retries if the reading is weak,
// then moves the line to the page and narrows the reference box. On success it appends exactly one
// line, even for unread fields, and read_card_fields finds lines by that count.
Status read_field(CardState& state, int field_index, Vector<text_line_type>& lines) {
  const zone_settings_type& zone = state.zone(field_index);
  const zone_line_settings_type& first = zone.lines.front();
  const Rect located = state.located[field_index].box;
  Image cut;
  EQPX_TRY(image_create_from_rect(state.work, located, cut));
  const ink_emphasis_type ink = field_ink_emphasis(zone, cut);
  Image gray;
  EQPX_TRY(convert_to_gray_with_ink_emphasis(nullptr, &gray, cut, ink));

  text_line_type line = field_line(state, field_index, false);
  const bool readable = !first.skip_ocr && !is_picture(zone);
  const bool recognise = state.settings.perform_recognition && readable;
  Image& image = state.field_images[field_index];
  // Runs for unread fields too, with recognition off, because finish_field still copies the ink of
  // signatures from the binarised image.
  EQPX_TRY(binarize_and_recognize_zone(
      {&state.store, state.bag, zone.binarization_method, recognise}, line, image, gray));
  if (!readable) {
    name_unread_field(state, field_index, line);
    lines.push_back(std::move(line));
    return Status::kOk;
  }
  trim_field_marks(line, zone.keep_end_comma, first.aligned_left, first.aligned_right);
  if (!reading_stands(first, quality_of(line))) {
    EQPX_TRY(read_field_again(state, field_index, gray, line, image));
  }
  // Only after the retry, whose line is in field coordinates as well, so that whichever reading
  // was kept is shifted once.
  move_line(line, {located.left, located.top});
  if (!line.text.empty()) refine_columns(state, field_index, ink);
  lines.push_back(std::move(line));
  return Status::kOk;
}

// The fields' columns by a last fit of their aligned edges, else their search columns.
void fit_final_columns(CardState& state) {
  FitPoints points;
  for (int z = 0; z < state.zone_count(); ++z) {
    const zone_line_settings_type& line = state.zone(z).lines.front();
    // The flags skip edges the template does not align: where such an edge falls depends on the
    // length of the text and says nothing about the position of the card.
    points.add(line.median_x1, state.reference[z].left, !line.aligned_left, line.median_x2,
               state.reference[z].right, !line.aligned_right);
  }
  const int extent = template_width(state.settings.zones);
  // Template units per pixel if the card fills the image: a width of 1000 gives 10, hence an
  // expected scale of 0.1.
  const double nominal_inverse = 10000.0 / state.width;
  const AxisFit fit = fit_axis_robust(points, {.extent = extent,
                                               .nominal_inverse = nominal_inverse,
                                               .tolerance = state.tolerance,
                                               .tight = 0.07,
                                               .loose = 0.2});
  // Starting crossed over, these give a negative span when every point is skipped, which max turns
  // into 0 below.
  int lo = 10000, hi = 0;
  for (int i = 0; i < count_of(points.p1); ++i) {
    if (!points.skip1[i]) lo = std::min(lo, points.p1[i]), hi = std::max(hi, points.p1[i]);
    if (!points.skip2[i]) lo = std::min(lo, points.p2[i]), hi = std::max(hi, points.p2[i]);
  }
  const double deviation = std::abs(fit.scale * nominal_inverse - 1);
  // A scale within 7 percent of nominal is accepted outright. One within 20 percent needs edges
  // spread over more than 70 percent of the template: at width 1000, scale 0.105 passes, while
  // 0.115 passes only with that spread.
  const bool trusted = deviation < 0.07 ||
                       (deviation < 0.2 && extent > 0 && 100 * std::max(hi - lo, 0) / extent > 70);
  for (int field_index = 0; field_index < state.zone_count(); ++field_index) {
    const zone_line_settings_type& line = state.zone(field_index).lines.front();
    const SearchBox& search = state.search[field_index];
    Rect& reference = state.reference[field_index];
    const int fitted_left =
        trusted ? round_template(line.median_x1 * fit.scale + fit.offset) : search.box.left;
    const int fitted_right =
        trusted ? round_template(line.median_x2 * fit.scale + fit.offset) : search.box.right;
    // Each branch below overwrites the columns from refine_columns, which until now served as
    // evidence for the fit. One-sided fields hang the full expected width on their aligned edge,
    // as the text may have been shorter.
    const int max_width = search.expected_max_width;
    if (line.aligned_left && !line.aligned_right) {
      reference.left = fitted_left;
      reference.right = std::min(fitted_left + max_width, state.width - 1);
    } else if (line.aligned_right && !line.aligned_left) {
      reference.left = std::max(fitted_right - max_width, 0), reference.right = fitted_right;
    } else if (line.aligned_center) {
      // Fitted edges 100 and 300 with a width of 120 give centre 200 and columns 140 to 260.
      const int centre = (fitted_left + fitted_right) / 2;
      reference.left = std::max(centre - max_width / 2, 0);
      reference.right = std::min(centre + max_width / 2, state.width - 1);
    } else {
      // Not centred, and aligned on both sides or on neither: the search columns stand even if the
      // fit is trusted.
      reference.left = search.box.left, reference.right = search.box.right;
    }
    reference.top = std::clamp(reference.top, 0, state.height - 1);
    reference.bottom = std::clamp(reference.bottom, 0, state.height - 1);
  }
}

// Copies the field's ink inside its final box into the output, and gives the line that box.
void finish_field(CardState& state, int field_index, MutableImageView output,
                  text_line_type& line) {
  const zone_settings_type& zone = state.zone(field_index);
  const Rect located = state.located[field_index].box, reference = state.reference[field_index];
  Interval rows{std::max(reference.top - located.top, 0),
                std::min(reference.bottom - located.top, located.height() - 1)};
  Interval columns{std::max(reference.left - located.left, 0),
                   std::min(reference.right - located.left, located.width() - 1)};
  // A reference that misses the field or leaves no more than one row or column falls back to the
  // whole field, each axis by itself.
  if (rows.last <= rows.first) rows = {0, located.height() - 1};
  if (columns.last <= columns.first) columns = {0, located.width() - 1};
  const Image& field = state.field_images[field_index];
  if (output.is_bitonal() && !is_photo(zone) && !field.empty()) {
    for (int y = rows.first; y <= std::min(rows.last, field.height() - 1); ++y) {
      for (int x = columns.first; x <= std::min(columns.last, field.width() - 1); ++x) {
        // Black is only added, never erased, so fields that overlap in the output keep each
        // other's ink.
        if (is_black(field.row(y), x) &&
            output.bounds().contains(located.left + x, located.top + y)) {
          set_black(output.row(located.top + y), located.left + x);
        }
      }
    }
  }
  // Placed after the drawing, so a signature's ink is copied while its type name and corners
  // remain untouched.
  if (is_picture(zone)) return;
  // The corners must be set before the clean-up, which drops characters lying beyond the line's
  // ends and measures against these columns.
  line.corners = corners_of({located.left + columns.first, located.top + rows.first,
                             located.left + columns.last, located.top + rows.last});
  line.words.clear();
  if (state.settings.perform_recognition) clean_field_text(line);
}

}  // namespace

// `lines` must hold exactly `old_count` entries on entry, as the fields are addressed by position
// after them. If a step fails, lines already appended remain.
Status read_card_fields(CardState& state, MutableImageView output, Vector<text_line_type>& lines,
                        int old_count) {
  // The channels are normalised in a copy, so state.page keeps its own colours.
  EQPX_TRY(image_copy_pixels(state.page, state.work));
  Vector<Rect> regions;
  for (const GrownBox& box : state.located) regions.push_back(box.box);
  ChannelGains gains;
  EQPX_TRY(normalize_color_channels(state.work, regions, {15, 240, 5, 999.9}, gains));
  for (int z = 0; z < state.zone_count(); ++z) EQPX_TRY(read_field(state, z, lines));
  // Needs the reference boxes of all fields, and finish_field needs its result, hence three
  // separate passes.
  fit_final_columns(state);
  for (int z = 0; z < state.zone_count(); ++z) {
    finish_field(state, z, output, lines[old_count + z]);
  }
  // Comes last because the clean-up may have emptied a line. Earlier lines are kept as they are,
  // and a skipped field stays although it has no text.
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
