/*
 * Splits the zones of a card into groups by growing each one from a seed: a free zone that
 * neighbours any member joins, and the search then starts again with the larger group. Membership
 * therefore spreads along chains, and two zones of one group need not be neighbours themselves.
 * Seeds are taken in index order and joined zones are marked, so each zone considered ends up in
 * exactly one group.
 */
#include "engine/zones/common/zone_groups.h"

#include <algorithm>
#include <cstdlib>

namespace eqpx {
namespace {

class Grouper {
 public:
  Grouper(const ZoneGaps& gaps, int percent, std::span<const zone_settings_type> zones)
      : gaps_(gaps), percent_(percent), zones_(zones) {}

  bool is_grouped(int zone) const { return grouped_[zone]; }

  zone_group_type group_around(int seed) {
    zone_group_type group;
    for (int next = seed; next >= 0; next = find_newcomer(group.members)) {
      group.members.push_back(next);
      // The mark keeps the next search from returning the same zone, which is what ends the loop.
      grouped_[next] = true;
      if (!zones_[next].intermittent) ++group.steady_count;
    }
    const auto top = [&](int zone) { return line(zone).median_y1; };
    group.topmost = *std::ranges::min_element(group.members, {}, top);
    // Both ends are judged by where the first line starts, not where it stops; on ties the
    // earliest member to join wins.
    group.bottommost = *std::ranges::max_element(group.members, {}, top);
    return group;
  }

 private:
  const zone_line_settings_type& line(int zone) const { return zones_[zone].lines.front(); }

  bool are_neighbours(int a, int b) const {
    // `minmax` returns references, which stay valid here because line() refers to the stored
    // record rather than a copy.
    const auto [lower, taller] = std::minmax(line(a).height, line(b).height);
    const int64_t vertical_gap = std::llabs(gaps_.vertical[a][b]);
    // The division truncates: with a taller line of 40 and a limit of 50 percent, a gap of 20
    // gives 50 and passes, while 21 gives 52 and fails.
    if (vertical_gap * 100 / std::max(taller, 1) > percent_) return false;
    return std::llabs(gaps_.horizontal[a][b]) < lower ||
           interval_overlap_ratio({line(a).median_y1, line(a).median_y2},
                                  {line(b).median_y1, line(b).median_y2}) > 0.5;
  }

  // The first free zone next to a member, or -1.
  int find_newcomer(const Vector<int>& members) const {
    // A picture can only be the seed, so testing the first member is enough to keep its group at
    // one.
    if (is_picture_zone(zones_[members.front()])) return -1;
    for (int zone = 0; zone < count_of(zones_); ++zone) {
      if (grouped_[zone] || is_picture_zone(zones_[zone])) continue;
      if (std::ranges::any_of(members, [&](int member) { return are_neighbours(member, zone); })) {
        return zone;
      }
    }
    return -1;
  }

  const ZoneGaps& gaps_;
  int percent_;
  std::span<const zone_settings_type> zones_;
  std::array<bool, kMaxGroupedZones> grouped_{};
};

}  // namespace

bool is_picture_zone(const zone_settings_type& zone) {
  const String& type = zone.lines.front().field_type;
  return type == "PHOTO" || type == "SIGNATURE";
}

Vector<zone_group_type> group_zone_lines(const ZoneGaps& gaps, int percent,
                                         std::span<const zone_settings_type> zones) {
  // The gap tables and the marks hold kMaxGroupedZones entries, so higher indices must not reach
  // the grouper.
  const int count = std::min(count_of(zones), kMaxGroupedZones);
  Grouper grouper(gaps, percent, zones.first(count));
  Vector<zone_group_type> groups;
  for (int zone = 0; zone < count; ++zone) {
    if (!grouper.is_grouped(zone)) groups.push_back(grouper.group_around(zone));
  }
  return groups;
}

}  // namespace eqpx
