/*
 * Builds five one-line zones and hand-made gaps between them, then checks which zones the grouping
 * chains together and which stay alone.
 */
#include "engine/zones/common/zone_groups.h"

#include <gmock/gmock.h>

namespace eqpx {
namespace {

using testing::ElementsAre;

zone_settings_type zone_at(int top, const char* field_type = "") {
  zone_settings_type zone{};
  zone.lines.push_back(
      {.height = 10, .median_y1 = top, .median_y2 = top + 10, .field_type = field_type});
  return zone;
}

TEST(ZoneGroups, ChainNeighboursAndLeavePicturesAlone) {
  // Zone 1 reaches zone 0 only through zone 3, which stands far to its right on the same row.
  Vector<zone_settings_type> zones = {zone_at(100), zone_at(81), zone_at(100, "PHOTO"), zone_at(81),
                                      zone_at(120)};
  zones[3].intermittent = true;
  ZoneGaps gaps;
  for (int a = 0; a < 5; ++a) {
    for (int b = 0; b < 5; ++b) {
      const int distance = std::abs(zones[a].lines[0].median_y1 - zones[b].lines[0].median_y1);
      // Tops 100 and 81 give 19 - 10 = 9, which still joins zones 0 and 3; tops 100 and 120 give
      // 10, which leaves zone 4 alone.
      gaps.vertical[a][b] = std::max(distance - 10, 0);
      gaps.horizontal[a][b] = (a == 1) != (b == 1) ? 500 : 0;
    }
  }
  const Vector<zone_group_type> groups = group_zone_lines(gaps, 90, zones);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_THAT(groups[0].members, ElementsAre(0, 3, 1));
  // Zone 3 is intermittent, so two of the three members are steady. It ties with zone 1 at 81, and
  // the earlier member is the topmost.
  EXPECT_EQ(std::tuple(groups[0].steady_count, groups[0].topmost, groups[0].bottommost),
            std::tuple(2, 3, 0));
  EXPECT_THAT(groups[1].members, ElementsAre(2));
  EXPECT_THAT(groups[2].members, ElementsAre(4));
}

}  // namespace
}  // namespace eqpx
