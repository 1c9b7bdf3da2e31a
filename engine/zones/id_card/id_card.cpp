#include "engine/zones/id_card/id_card.h"

#include <cmath>

#include "engine/core/color_levels.h"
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

}  // namespace

Status extract_id_card_fields(const SettingsStore& store, zone_extract_settings_type& settings,
                              text_line_list_type& list, MutableImageView output, ImageView page) {
  if (settings.found_fields.empty()) return Status::kOk;
  const int width = page.width(), height = page.height();
  const double ratio = settings.aspect_ratio;
  if (std::abs(static_cast<double>(width) / height - ratio) > std::abs(ratio - 1) * 0.5) {
    return return_error(Status::kBadWidthHeight);
  }
  const bool depth_ok = settings.bitdepth == 1 || settings.bitdepth == 8 || settings.bitdepth == 24;
  if (!depth_ok || output.width() != width || output.height() != height || !page.is_color() ||
      count_of(settings.zones) > kMaxGroupedZones) {
    return return_error(Status::kImageParam);
  }
  const int n = count_of(settings.zones);
  CardState state{store,  store.current_results_bag(), settings,
                  page,   image_create_copy(page),     width,
                  height, page.y_dpi() / 50.0};
  state.field_images.resize(n + 1);
  state.search.resize(n);
  state.reference.resize(n);
  state.located.resize(n);
  state.found.assign(n, false);
  state.placed.assign(n, false);
  state.intermittent.resize(n);
  for (int z = 0; z < n; ++z) {
    const String& type = settings.zones[z].lines.front().field_type;
    state.intermittent[z] =
        settings.zones[z].intermittent || type == "PHOTO" || type == "SIGNATURE";
  }
  Vector<text_line_type> lines = list.lines;
  const int old_count = count_of(lines);
  lines.reserve(old_count + n);

  state.gaps = gaps_between(settings.zones);
  {
    // Pictures stay out of groups; intermittent text does not.
    Vector<zone_settings_type> marked = settings.zones;
    for (int z = 0; z < n; ++z) marked[z].intermittent = state.intermittent[z];
    state.groups = group_zone_lines(state.gaps, kGroupingPercent, marked);
  }
  EQPX_TRY(expand_found_fields(settings));
  for (const found_field_type& field : settings.found_fields) {
    for (int z = 0; z < n; ++z) {
      const String* label = first_label(settings.zones[z]);
      if (!label || *label != field.label || state.found[z]) continue;
      Rect box = field.box;
      fit_box_into_page(box, width, height);
      state.reference[z] = box;
      state.located[z] = {box, box.width(), box.height()};
      state.found[z] = true;
      break;
    }
  }
  Vector<Rect> boxes(n);
  for (int z = 0; z < n; ++z) boxes[z] = state.reference[z];
  state.layout =
      fit_card_layout(settings.zones, state.found, boxes, width, height, state.tolerance);
  Vector<Rect> regions;
  for (int z = 0; z < n; ++z) {
    state.search[z] = search_box(settings.zones[z], state.layout, width, height);
    // A field that no neighbour reaches keeps where it may lie.
    if (!state.found[z]) {
      state.reference[z] = state.search[z].box;
      state.located[z] = {state.search[z].box, state.search[z].box.width(),
                          state.search[z].box.height()};
    }
    regions.push_back(state.search[z].box);
  }
  ChannelGains gains;
  EQPX_TRY(normalize_color_channels(state.work, regions, {15, 240, 5, 999.9}, gains));

  Status status = place_card_fields(state);
  if (!failed(status)) status = read_card_fields(state, output, lines, old_count);
  list.lines = std::move(lines);
  list.done = true;
  return status;
}

}  // namespace eqpx
