/*
 * Checks how page sides that were not found are made up from those that were. A side is a
 * polynomial in the position along it, x = a*y*y + b*y + c for left and right and the same with x
 * and y exchanged for top and bottom. complete_sides takes flags for the known sides, fills in the
 * others and adds the points that bound the page to extra_edges. On failure it returns false, and
 * the tests then expect no points.
 */
#include "engine/pagedetect/sides/side_completion.h"

#include <gtest/gtest.h>

namespace eqpx::pagedetect {
namespace {

// With a margin of 35, made-up sides stand at 35 on the left and top, 999 - 35 = 964 on the right
// and 799 - 35 = 764 at the bottom.
const CompletionRules kRules = {.border = {0, 999, 0, 799}, .margin = 35};

// A page in the middle of the region, turned so that its top side has this slope.
SideSets turned_page(double slope) {
  // Left and right get the opposite sign so that they stay at right angles to top and bottom.
  const tetragon_sides_type sides = {
      {0, -slope, 200, 0}, {0, -slope, 800, 0}, {0, slope, 200, 0}, {0, slope, 600, 0}};
  return {sides, sides};
}

TEST(SideCompletion, ALoneSideGetsThreeUprightOnesAtTheMargin) {
  SideSets sides;
  sides.set(Side::kLeft, {0, 0.02, 50, 0});
  edges_struct edges;
  ASSERT_TRUE(complete_sides({.left = true}, kRules, sides, edges));
  EXPECT_EQ(side_at(sides.curved.right, 400), 964);
  EXPECT_EQ(side_at(sides.curved.top, 400), 35);
  EXPECT_EQ(side_at(sides.straight.bottom, 400), 764);
  // The left points lie on the known side, 0.02 * 799 + 50 = 65.98 at the bottom. The right ones
  // are the region's corners, not points on the made-up side at 964.
  const double_point_type expected[] = {{50, 0}, {999, 0}, {65.98, 799}, {999, 799}};
  ASSERT_EQ(edges.extra_edges.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(edges.extra_edges[i].x, expected[i].x);
    EXPECT_DOUBLE_EQ(edges.extra_edges[i].y, expected[i].y);
  }
}

TEST(SideCompletion, ASideBoundsThePageAtTheRegionsCornerOnlyWhenItPassesOutside) {
  // The region's top-left corner is (100, 50); the left side x = y / 2 + offset.
  const CompletionRules rules = {.border = {100, 999, 50, 799}, .margin = 35};
  const struct {
    double offset;
    double_point_type bound;
  } cases[] = {
      {75, {75, 0}},    // through the corner: the side's own point at the image's top
      {74, {100, 50}},  // outside the corner
  };
  for (const auto& c : cases) {
    SideSets sides;
    sides.set(Side::kLeft, {0, 0.5, c.offset, 0});
    edges_struct edges;
    ASSERT_TRUE(complete_sides({.left = true}, rules, sides, edges));
    ASSERT_FALSE(edges.extra_edges.empty());
    EXPECT_EQ(edges.extra_edges[0].x, c.bound.x) << c.offset;
    EXPECT_EQ(edges.extra_edges[0].y, c.bound.y) << c.offset;
  }
}

TEST(SideCompletion, EveryMadeUpSideJustReachesTheMargin) {
  CompletionRules rules = kRules;
  rules.lone_damping = 0;
  for (double slope : {-0.1, 0.0, 0.1}) {
    // Values 1 to 14 give every mix with at least one side known and at least one missing.
    for (int bits = 1; bits < 15; ++bits) {
      SCOPED_TRACE(testing::Message() << "slope " << slope << ", sides " << bits);
      const PerSide<bool> known = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, bits >= 8};
      SideSets sides = turned_page(slope);
      edges_struct edges;
      ASSERT_TRUE(complete_sides(known, rules, sides, edges));
      tetragon_type corners;
      ASSERT_EQ(
          find_tetragon_corners_from_sides(1000, 800, sides.curved, SideOffset::kFitted, corners),
          Status::kOk);
      for (Side side : kAllSides) {
        if (known[side]) continue;
        // Clearance is the smaller inward distance of a side's two ends from the border. A turned
        // side must therefore keep the margin at its nearer end, not at its middle.
        double clearance = 1000;
        for (double_point_type end : side_ends(corners, side)) {
          const double position = is_vertical(side) ? end.x : end.y;
          clearance = std::min(clearance, (position - rules.border[side]) * inward(side));
        }
        EXPECT_NEAR(clearance, 37, 3);
        // The product is negative only when the made-up side turns against the known ones. Left
        // and right carry the opposite sign, hence the factor -1, and an upright side gives 0.
        EXPECT_GE(at(sides.curved, side).b * slope * (is_vertical(side) ? -1 : 1), 0);
      }
    }
  }
}

TEST(SideCompletion, EndsThePageWhereACurvedSideLeavesTheRegion) {
  SideSets sides = turned_page(-0.1);
  // y = 820 - 0.1x starts below the region and enters it at x = 210, where y is 799.
  sides.set(Side::kBottom, {0, -0.1, 820, 0});
  edges_struct edges;
  const PerSide<bool> known = {.right = true, .top = true, .bottom = true};
  ASSERT_TRUE(complete_sides(known, kRules, sides, edges));  // Held at the top side.

  sides = turned_page(0.1);
  // y = 820 + 0.1x stays below 799 across the whole width, so there is no place where the page
  // could end.
  sides.set(Side::kBottom, {0, 0.1, 820, 0});
  edges = {};
  EXPECT_FALSE(complete_sides(known, kRules, sides, edges));
  EXPECT_TRUE(edges.extra_edges.empty());

  sides.curved.bottom = {-0.0021, 0, 820, 0};  // Enters the region at x = 100.
  ASSERT_TRUE(complete_sides(known, kRules, sides, edges));
  // The missing left side stands the margin of 35 to the right of the entry point at x = 100.
  EXPECT_NEAR(side_at(sides.curved.left, 799), 135, 1e-6);
}

TEST(SideCompletion, FailsWithoutASideInTheRegion) {
  SideSets sides;
  sides.set(Side::kLeft, {0, 1, 900, 0});
  edges_struct edges;
  // The flags decide, not the equations: the left side has coefficients here but is not declared
  // known.
  EXPECT_FALSE(complete_sides({}, kRules, sides, edges));
  EXPECT_FALSE(complete_sides({.left = true}, kRules, sides, edges));
  EXPECT_TRUE(edges.extra_edges.empty());
}

}  // namespace
}  // namespace eqpx::pagedetect
