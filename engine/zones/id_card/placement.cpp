// The order in which the fields of an ID card are placed: the found ones first, then the rest of
// their groups, then whole groups found together on a composed image, then one by one from the
// nearest placed neighbour.

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <ranges>
#include <vector>

#include "engine/zones/id_card/card_state.h"

namespace eqpx {
namespace {

// Both are zone indexes. A negative zone means that no pair was found, and callers test that one
// alone.
struct Pair {
  int anchor = -1;
  int zone = -1;
};

// The pair of a placed anchor that `anchor_counts` accepts and an unplaced zone of `candidates`
// with the smallest relative distance, first on ties.
template <class AnchorCounts, class Candidates>
Pair nearest_pair_among(const CardState& state, AnchorCounts anchor_counts,
                        Candidates&& candidates) {
  Pair best;
  int best_distance = 0;
  // Follows the order of placement, so among equal distances the anchor placed earliest wins, then
  // the first candidate.
  for (int anchor : state.order) {
    if (!state.is_anchor(anchor) || !anchor_counts(anchor)) continue;
    for (int zone : candidates) {
      if (state.placed[zone]) continue;
      const int distance = state.relative_distance(anchor, zone);
      if (best.zone < 0 || distance < best_distance) {
        best = {anchor, zone}, best_distance = distance;
      }
    }
  }
  return best;
}

// The nearest pair of any anchor and an unplaced zone that `wanted` accepts.
template <class Wanted>
Pair nearest_pair(const CardState& state, Wanted wanted) {
  // The test runs once for each zone here instead of once for each anchor and zone, which counts
  // when it scans the groups itself. Zones already placed may be listed; the search passes over
  // them.
  std::vector<int> wanted_zones;
  for (int zone = 0; zone < state.zone_count(); ++zone) {
    if (wanted(zone)) wanted_zones.push_back(zone);
  }
  return nearest_pair_among(
      state, [](int) { return true; }, wanted_zones);
}

bool share_group(const CardState& state, int a, int b) {
  for (const zone_group_type& group : state.groups) {
    const bool has_a = std::ranges::find(group.members, a) != group.members.end();
    const bool has_b = std::ranges::find(group.members, b) != group.members.end();
    if (has_a && has_b) return true;
  }
  return false;
}

// Places one field relative to a placed one. The anchor must already have its located box, since
// the estimate starts from it. With locate false the estimated box stands as the result. If
// locating fails, the field is neither marked as placed nor added to the order.
Status place_from_anchor(CardState& state, int anchor, int field, bool locate) {
  const zone_settings_type& zone = state.zone(field);
  // The gap table changes sign with the order of its indexes, so the anchor comes first: if [2][5]
  // is 150, [5][2] is -150.
  const Rect estimate = estimate_from_anchor(state.zone(anchor), state.located[anchor].box, zone,
                                             state.gaps.vertical[anchor][field], state.layout);
  state.search[field] = search_box(zone, state.layout, state.width, state.height);
  state.located[field] = place_estimated_box(state.width, state.height, estimate,
                                             state.search[field], zone, state.reference[field]);
  if (locate) {
    EQPX_TRY(locate_card_field(state.field_search(), state.reference[field],
                               state.search[field].expected_line_height, nullptr, zone,
                               state.located[field]));
  }
  state.placed[field] = true;
  // From here on the field can itself serve as an anchor for later ones.
  state.order.push_back(field);
  return Status::kOk;
}

// Reconciles all found boxes with the current layout before locating the first one. The fields
// enter the order by zone index, which later settles ties between anchors.
Status place_found_fields(CardState& state) {
  Vector<int> found_zones;
  for (int field = 0; field < state.zone_count(); ++field) {
    if (state.found[field]) found_zones.push_back(field);
  }
  for (int field : found_zones) {
    state.located[field] =
        reconcile_found_box(state.width, state.height, state.layout, state.zone(field),
                            state.search[field], state.reference[field]);
  }
  for (int field : found_zones) {
    EQPX_TRY(locate_card_field(state.field_search(), state.reference[field],
                               state.search[field].expected_line_height, nullptr, state.zone(field),
                               state.located[field]));
    state.placed[field] = true;
    state.order.push_back(field);
  }
  // The layout now rests on the located boxes instead of those first given. This needs the placed
  // flags set above; the search boxes stay as they are.
  state.refit(false);
  return Status::kOk;
}

// Adds one field in each round: the nearest unplaced, steady one that shares a group with an
// anchor. Intermittent members are left for later steps. The loop ends because each round places a
// field or returns.
Status complete_found_groups(CardState& state) {
  if (state.groups.empty()) return Status::kOk;
  while (true) {
    const Pair pair = nearest_pair(state, [&](int field) {
      if (state.intermittent[field]) return false;
      for (int anchor : state.order) {
        if (state.is_anchor(anchor) && share_group(state, anchor, field)) return true;
      }
      return false;
    });
    if (pair.zone < 0) return Status::kOk;
    // Only anchors of the zone's own group count.
    const int zone[] = {pair.zone};
    // The first search compares all anchors, so the nearest may belong to another group. This
    // second one always finds a pair, because the zone was only accepted for having an anchor in
    // its group.
    const Pair own = nearest_pair_among(
        state, [&](int anchor) { return share_group(state, anchor, pair.zone); }, zone);
    EQPX_TRY(place_from_anchor(state, own.anchor, own.zone, true));
    // The next round then chooses its boxes by a layout that includes the field just placed.
    state.refit(true);
  }
}

bool any_placed(const CardState& state, const zone_group_type& group) {
  return std::ranges::any_of(group.members, [&](int member) { return state.placed[member]; });
}

// Picks what to place next. The largest untouched group of steady members comes first, the earlier
// one on ties. When that has a single member, all such groups do, and the choice becomes a pair in
// `single` with -1 returned, so the caller must look at `single` before the index.
int choose_group(const CardState& state, Pair& single) {
  single = {};
  int chosen = -1;
  for (int group_index = 0; group_index < count_of(state.groups); ++group_index) {
    const zone_group_type& group = state.groups[group_index];
    const bool steady =
        std::ranges::none_of(group.members, [&](int member) { return state.intermittent[member]; });
    if (any_placed(state, group) || !steady) continue;
    if (chosen < 0 || group.members.size() > state.groups[chosen].members.size())
      chosen = group_index;
  }
  if (chosen >= 0 && state.groups[chosen].members.size() == 1) {
    int best_rel = 0, best_gap = 0;
    for (int anchor : state.order) {
      if (!state.is_anchor(anchor)) continue;
      for (const zone_group_type& group : state.groups) {
        const int member = group.members.front();
        if (group.members.size() != 1 || state.placed[member] || state.intermittent[member])
          continue;
        const int rel = state.relative_distance(anchor, member);
        const int gap = std::abs(state.gaps.horizontal[anchor][member]);
        if (single.zone < 0 || rel < best_rel || (rel == best_rel && gap == best_gap)) {
          single = {anchor, member}, best_rel = rel, best_gap = gap;
        }
      }
    }
    if (single.zone >= 0) return -1;
  }
  // A single-member group gets here only when no anchor could be paired with it.
  if (chosen >= 0) return chosen;
  for (int group_index = 0; group_index < count_of(state.groups); ++group_index) {
    const zone_group_type& group = state.groups[group_index];
    if (any_placed(state, group)) continue;
    // place_group_anchor starts from the upper or the lower member, so at least one end of the
    // group has to be steady.
    if (state.intermittent[group.topmost] && state.intermittent[group.bottommost]) continue;
    if (chosen < 0 || group.steady_count > state.groups[chosen].steady_count) chosen = group_index;
  }
  return chosen;
}

int expected_row(const CardState& state, int field, int sign) {
  const zone_line_settings_type& line = state.zone(field).lines.front();
  return round_template((line.median_y + sign * line.height / 2) * state.layout.scale_y +
                        state.layout.offset_y);
}

// The search boxes of the group's members, united and fitted into the page.
Rect group_search_box(const CardState& state, const zone_group_type& group) {
  // Starting from a member's own box keeps an empty rectangle out of the union.
  Rect box = state.search[group.members.front()].box;
  for (int member : group.members) box = box.united_with(state.search[member].box);
  fit_box_into_page(box, state.width, state.height);
  return box;
}

// The members' located fields, combined by their ink into one 1-bit image of `box`.
Status compose_group_fields(CardState& state, const zone_group_type& group, const Rect& box,
                            Image& composed) {
  // White is a set bit here, so a white start lets the AND below gather the black of every member.
  EQPX_TRY(image_create(composed, state.page.format().sized(box.width(), box.height()).as_bitonal(),
                        kWhite));
  for (int member : group.members) {
    const SearchBox& search = state.search[member];
    // A local copy: this search is a trial, and the members' located boxes in the state must not
    // change yet.
    GrownBox area{search.box, search.box.width(), search.box.height()};
    Image field;
    EQPX_TRY(locate_card_field(state.field_search(), search.box, search.expected_line_height,
                               &field, state.zone(member), area));
    if (field.empty()) continue;
    // Fields are joined by whole bytes: one that lies 21 columns in starts at byte 2, column 16.
    // The image is later read only for its ink per row, so the small shift matters little.
    const int byte_offset = (area.box.left - box.left) / 8;
    for (int y = 0; y < field.height(); ++y) {
      const int row = area.box.top - box.top + y;
      // The located area may reach beyond the group's box, so its outer rows are left out.
      if (row < 0 || row >= composed.height()) continue;
      const int bytes = std::min(field.row_bytes(), composed.row_bytes() - byte_offset);
      for (int i = 0; i < bytes; ++i) composed.row(row)[byte_offset + i] &= field.row(y)[i];
    }
  }
  return Status::kOk;
}

// The rows of the members' lines as the layout expects them, from the first top to the last
// bottom.
Interval expected_group_rows(const CardState& state, const zone_group_type& group) {
  // Reversed limits, so that the first member sets both ends.
  Interval rows{INT32_MAX, INT32_MIN};
  for (int member : group.members) {
    rows.first = std::min(rows.first, expected_row(state, member, -1));
    rows.last = std::max(rows.last, expected_row(state, member, 1));
  }
  return rows;
}

// The first row of the band of `band_height` rows with the most ink, or 0.
int inkiest_band_start(ImageView composed, int band_height) {
  Vector<int> counts(composed.height(), 0);
  // Columns after the last whole byte are not counted: a width of 100 uses 96.
  const int whole_bytes = composed.width() / 8;
  for (int y = 0; y < composed.height(); ++y) {
    // Black pixels are the clear bits, so the byte 0xF0 adds 4.
    for (int i = 0; i < whole_bytes; ++i) counts[y] += 8 - std::popcount(composed.row(y)[i]);
  }
  int best_start = 0;
  int64_t best = -1;
  // With 100 rows and a band of 30 the starts run from 0 to 70. A band as high as the image or
  // higher skips the search and leaves the start at 0.
  for (int start = 0; start <= composed.height() - band_height && band_height < composed.height();
       ++start) {
    int64_t sum = 0;
    for (int y = start; y < start + band_height; ++y) sum += counts[y];
    // Only a larger sum replaces the best, so the topmost band wins ties and a blank image gives
    // 0.
    if (sum > best) best = sum, best_start = start;
  }
  return best_start;
}

// Places the member that the band fixes best: the upper one unless only the lower one is steady.
Status place_group_anchor(CardState& state, const zone_group_type& group, int band_top,
                          int band_height) {
  // The comparisons are strict, so members with equal rows leave the first of them chosen.
  const auto first_by = [&](auto key, auto better) {
    int chosen = group.members.front();
    for (int member : group.members) {
      if (better(key(member), key(chosen))) chosen = member;
    }
    return chosen;
  };
  const int upper =
      first_by([&](int member) { return expected_row(state, member, -1); }, std::less<>());
  const int lower =
      first_by([&](int member) { return expected_row(state, member, 1); }, std::greater<>());
  const int anchor = state.intermittent[upper] && !state.intermittent[lower] ? lower : upper;
  const zone_line_settings_type& line = state.zone(anchor).lines.front();
  const int line_rows = round_template(line.height * state.layout.scale_y);
  Rect estimate;
  // The upper member hangs from the band's top and the lower one stands on its bottom. For a band
  // of 90 rows from 200 and a line of 20 rows these are 200 to 220 and 270 to 290.
  if (anchor == upper) {
    estimate.top = band_top, estimate.bottom = band_top + line_rows;
  } else {
    estimate.bottom = band_top + band_height, estimate.top = estimate.bottom - line_rows;
  }
  // The band fixes rows only, so the columns come from the layout.
  estimate.left = round_template(line.median_x1 * state.layout.scale_x + state.layout.offset_x);
  estimate.right = round_template(line.median_x2 * state.layout.scale_x + state.layout.offset_x);
  state.located[anchor] =
      place_estimated_box(state.width, state.height, estimate, state.search[anchor],
                          state.zone(anchor), state.reference[anchor]);
  if (!is_picture(state.zone(anchor))) {
    EQPX_TRY(locate_card_field(state.field_search(), state.reference[anchor],
                               state.search[anchor].expected_line_height, nullptr,
                               state.zone(anchor), state.located[anchor]));
  }
  state.placed[anchor] = true;
  state.order.push_back(anchor);
  return Status::kOk;
}

// Finds the group's members together: their fields are combined into one image, and the band of
// the expected height with the most ink is where the group lies. The rest of the group follows
// from its placed members.
Status place_group(CardState& state, const zone_group_type& group) {
  const Rect box = group_search_box(state, group);
  Image composed;
  EQPX_TRY(compose_group_fields(state, group, box, composed));
  const Interval rows = expected_group_rows(state, group);
  // Only the height of the expected rows is used; where the band lies is left to the ink, so a
  // vertical error of the layout within the search box does no harm.
  const int band_height = rows.last - rows.first;
  // Row 0 of the composed image is the top of the box on the page.
  const int band_top = box.top + inkiest_band_start(composed, band_height);
  EQPX_TRY(place_group_anchor(state, group, band_top, band_height));

  const auto in_group = [&](int zone) {
    return std::ranges::find(group.members, zone) != group.members.end();
  };
  while (true) {
    // Anchors are limited to the group, so its members follow from each other and not from a
    // nearer outsider. The layout is not refitted until the whole group is done.
    const Pair pair = nearest_pair_among(state, in_group, group.members);
    if (pair.zone < 0) return Status::kOk;
    EQPX_TRY(place_from_anchor(state, pair.anchor, pair.zone, !is_picture(state.zone(pair.zone))));
  }
}

// Each round places at least one field or returns. A group with a placed member is not chosen
// again, so members still open after its turn are left to place_remaining.
Status place_groups(CardState& state) {
  while (true) {
    Pair single;
    const int group_index = choose_group(state, single);
    if (single.zone >= 0) {
      EQPX_TRY(place_from_anchor(state, single.anchor, single.zone, true));
    } else if (group_index < 0) {
      return Status::kOk;
    } else if (state.groups[group_index].members.size() == 1) {
      const int member = state.groups[group_index].members.front();
      Pair nearest = nearest_pair(state, [&](int field) { return field == member; });
      // Without an anchor nothing would change, and the next round would choose the same group
      // forever.
      if (nearest.zone < 0) return Status::kOk;
      EQPX_TRY(place_from_anchor(state, nearest.anchor, member, true));
    } else {
      EQPX_TRY(place_group(state, state.groups[group_index]));
    }
    state.refit(true);
  }
}

// Goes from the nearest pair to the next without refitting, so all these fields share the layout
// of the last refit. Pictures keep their estimated box. It also ends when there is no anchor to
// start from.
Status place_remaining(CardState& state, bool with_intermittent) {
  while (true) {
    const Pair pair = nearest_pair(
        state, [&](int field) { return with_intermittent || !state.intermittent[field]; });
    if (pair.zone < 0) return Status::kOk;
    EQPX_TRY(place_from_anchor(state, pair.anchor, pair.zone, !is_picture(state.zone(pair.zone))));
  }
}

}  // namespace

// All boxes are passed, but the fit reads only those of placed fields. With the flag set, the
// search boxes of placed fields are renewed too.
void CardState::refit(bool all_search_boxes) {
  Vector<Rect> boxes(zone_count());
  for (int field = 0; field < zone_count(); ++field) boxes[field] = located[field].box;
  layout = fit_card_layout(settings.zones, placed, boxes, width, height, tolerance);
  if (!all_search_boxes) return;
  for (int field = 0; field < zone_count(); ++field)
    search[field] = search_box(zone(field), layout, width, height, true);
}

// The vertical gap in percent of the taller line: a gap of 150 between lines of 300 and 200 gives
// 50. Horizontal distance plays no part, and the 1 prevents a division by zero.
int CardState::relative_distance(int a, int b) const {
  const int taller = std::max({zone(a).lines.front().height, zone(b).lines.front().height, 1});
  return std::abs(gaps.vertical[a][b]) * 100 / taller;
}

// The order goes from firm to doubtful: each step takes its anchors from the fields placed before
// it, and intermittent fields wait until the steady ones are done. An error in any step ends the
// placement at once.
Status place_card_fields(CardState& state) {
  EQPX_TRY(place_found_fields(state));
  EQPX_TRY(complete_found_groups(state));
  EQPX_TRY(place_groups(state));
  EQPX_TRY(place_remaining(state, false));
  EQPX_TRY(place_remaining(state, true));
  for (zone_settings_type& zone : state.settings.zones) {
    const String& type = zone.lines.front().field_type;
    // Cleared only after placement. The separate flags in state.intermittent, which the steps
    // above consult, still mark these fields.
    if (type == "PHOTO" || type == "SIGNATURE") zone.intermittent = false;
  }
  return Status::kOk;
}

}  // namespace eqpx
