#include "engine/zones/id_card/id_card.h"

#include <cmath>

#include "engine/core/color_levels.h"
#include "engine/zones/common/zone_inputs.h"
#include "engine/zones/id_card/card_state.h"

namespace eqpx {
namespace {

constexpr int kGroupingPercent = 90;
constexpr std::string_view kSubfieldMark = "::";
constexpr std::string_view kFirstSubfield = "00";

// Between the facing edges of two zones' first lines, in template units.
ZoneGaps gaps_between(std::span<const zone_settings_type> zones) {
  ZoneGaps gaps;
  const auto gap = [](int a_first, int a_last, int b_first, int b_last) {
    if (a_last < b_first) return b_first - a_last;
    if (b_last < a_first) return b_last - a_first;
    return 0;
  };
  for (int a = 0; a < count_of(zones); ++a) {
    for (int b = a + 1; b < count_of(zones); ++b) {
      const zone_line_settings_type& la = zones[a].lines.front();
      const zone_line_settings_type& lb = zones[b].lines.front();
      gaps.horizontal[a][b] = gap(la.median_x1, la.median_x2, lb.median_x1, lb.median_x2);
      gaps.vertical[a][b] = gap(la.median_y1, la.median_y2, lb.median_y1, lb.median_y2);
      gaps.horizontal[b][a] = -gaps.horizontal[a][b];
      gaps.vertical[b][a] = -gaps.vertical[a][b];
    }
  }
  return gaps;
}

const String* first_label(const zone_settings_type& zone) {
  const Vector<String>& labels = zone.lines.front().labels;
  return labels.empty() ? nullptr : &labels.front();
}

// A found label that names a field of several parts stands for each part ("NAME::01" ...), and
// becomes the first part's own label when there is one ("NAME::00").
Status expand_found_fields(zone_extract_settings_type& settings) {
  Vector<found_field_type>& found = settings.found_fields;
  const int given = count_of(found);
  for (int f = 0; f < given; ++f) {
    const String stem = found[f].label + String(kSubfieldMark);
    for (const zone_settings_type& zone : settings.zones) {
      const String* label = first_label(zone);
      if (!label || !label->starts_with(stem)) continue;
      if (std::string_view(*label).substr(stem.size()).starts_with(kFirstSubfield)) {
        if (stem.size() + kFirstSubfield.size() > kMaxZoneLabelLength) {
          return return_error(Status::kImageParam);
        }
        found[f].label = stem + String(kFirstSubfield);
      } else if (found.size() < settings.zones.size()) {
        found.push_back({*label, found[f].box});
      }
    }
  }
  return Status::kOk;
}

Status check_card_inputs(const zone_extract_settings_type& settings, MutableImageView output,
                         ImageView page) {
  if (off_card_aspect(settings, page)) return return_error(Status::kBadWidthHeight);
  if (!known_zone_bitdepth(settings) || output.width() != page.width() ||
      output.height() != page.height() || !page.is_color() ||
      count_of(settings.zones) > kMaxGroupedZones) {
    return return_error(Status::kImageParam);
  }
  return Status::kOk;
}

// Sizes the per-field records, and groups the zones by their template gaps.
void prepare_fields(CardState& state) {
  const Vector<zone_settings_type>& zones = state.settings.zones;
  const int count = count_of(zones);
  state.field_images.resize(count + 1);  // The last is the spare of second readings.
  state.search.resize(count);
  state.reference.resize(count);
  state.located.resize(count);
  state.found.assign(count, false);
  state.placed.assign(count, false);
  state.intermittent.resize(count);
  for (int index = 0; index < count; ++index) {
    const String& type = zones[index].lines.front().field_type;
    state.intermittent[index] = zones[index].intermittent || type == "PHOTO" || type == "SIGNATURE";
  }
  state.gaps = gaps_between(zones);
  // Pictures stay out of groups; intermittent text does not.
  Vector<zone_settings_type> marked = zones;
  for (int index = 0; index < count; ++index)
    marked[index].intermittent = state.intermittent[index];
  state.groups = group_zone_lines(state.gaps, kGroupingPercent, marked);
}

// Each found field's box goes to the first zone of its label that has none yet.
void take_found_fields(CardState& state) {
  const zone_extract_settings_type& settings = state.settings;
  for (const found_field_type& field : settings.found_fields) {
    for (int index = 0; index < state.zone_count(); ++index) {
      const String* label = first_label(settings.zones[index]);
      if (!label || *label != field.label || state.found[index]) continue;
      Rect box = field.box;
      fit_box_into_page(box, state.width, state.height);
      state.reference[index] = box;
      state.located[index] = {box, box.width(), box.height()};
      state.found[index] = true;
      break;
    }
  }
}

// Fits the layout to the found fields, gives every field its search box, and evens the colour
// channels over those boxes.
Status start_layout(CardState& state) {
  const int count = state.zone_count();
  const Vector<zone_settings_type>& zones = state.settings.zones;
  Vector<Rect> boxes(count);
  for (int index = 0; index < count; ++index) boxes[index] = state.reference[index];
  state.layout =
      fit_card_layout(zones, state.found, boxes, state.width, state.height, state.tolerance);
  Vector<Rect> regions;
  for (int index = 0; index < count; ++index) {
    const SearchBox& search = state.search[index] =
        search_box(zones[index], state.layout, state.width, state.height);
    // A field that no neighbour reaches keeps where it may lie.
    if (!state.found[index]) {
      state.reference[index] = search.box;
      state.located[index] = {search.box, search.box.width(), search.box.height()};
    }
    regions.push_back(search.box);
  }
  ChannelGains gains;
  return normalize_color_channels(state.work, regions, {15, 240, 5, 999.9}, gains);
}

}  // namespace

Status extract_id_card_fields(const SettingsStore& store, zone_extract_settings_type& settings,
                              text_line_list_type& list, MutableImageView output, ImageView page) {
  if (settings.found_fields.empty()) return Status::kOk;
  EQPX_TRY(check_card_inputs(settings, output, page));
  CardState state{store,         store.current_results_bag(), settings,
                  page,          image_create_copy(page),     page.width(),
                  page.height(), page.y_dpi() / 50.0};
  prepare_fields(state);
  Vector<text_line_type> lines = list.lines;
  const int old_count = count_of(lines);
  lines.reserve(old_count + state.zone_count());
  EQPX_TRY(expand_found_fields(settings));
  take_found_fields(state);
  EQPX_TRY(start_layout(state));

  Status status = place_card_fields(state);
  if (!failed(status)) status = read_card_fields(state, output, lines, old_count);
  list.lines = std::move(lines);
  list.done = true;
  return status;
}

}  // namespace eqpx
