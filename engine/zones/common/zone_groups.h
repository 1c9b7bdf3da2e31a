// Groups the zones of a card that sit together, so that a block of lines can be placed as one.
#pragma once

#include <array>
#include <span>

#include "engine/records/settings/zone_settings.h"

namespace eqpx {

inline constexpr int kMaxGroupedZones = 50;

// [a][b] is the distance between the facing edges of two zones' first lines: negative when b lies
// before a, 0 when they overlap on that axis.
using ZoneGapTable = std::array<std::array<int, kMaxGroupedZones>, kMaxGroupedZones>;

struct ZoneGaps {
  ZoneGapTable horizontal{};
  ZoneGapTable vertical{};
};

// Zones are named by their index.
struct zone_group_type {
  Vector<int> members;   // In the order of joining.
  int steady_count = 0;  // Members that are not intermittent.
  int topmost = 0;
  int bottommost = 0;
};

// Whether the zone holds a "PHOTO" or a "SIGNATURE".
bool is_picture_zone(const zone_settings_type& zone);

// Two zones belong together if they lie side by side or closer than a line's height, and their
// vertical gap is at most `percent` of the taller line. Pictures stay alone. Zones beyond
// kMaxGroupedZones take no part.
Vector<zone_group_type> group_zone_lines(const ZoneGaps& gaps, int percent,
                                         std::span<const zone_settings_type> zones);

}  // namespace eqpx
