/*
 * Tests plane geometry on numbers that can be worked out by hand: intervals and rectangles with
 * both ends included, the scale at which a page fits an image, and the corner where two sides
 * cross. Intervals and rectangles are also pushed to the limits of int, where results have to stop
 * instead of wrapping round.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/page_fit.h"
#include "engine/core/side_intersection.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

TEST(Intervals, OverlapTellsHowTheyLie) {
  // {0, 5} and {4, 9} share 4 and 5, hence 2. {0, 5} and {5, 9} count as apart with 0, and a gap
  // comes out negative: 5 - 8 = -3. A common start makes the last pair partial, not nested.
  const std::tuple<Interval, Interval, int, Overlap::Relation> cases[] = {
      {{0, 5}, {5, 9}, 0, Overlap::kApart},  {{0, 5}, {4, 9}, 2, Overlap::kPartial},
      {{0, 9}, {3, 4}, 2, Overlap::kNested}, {{3, 4}, {0, 9}, 2, Overlap::kNested},
      {{8, 9}, {0, 5}, -3, Overlap::kApart}, {{0, 5}, {0, 9}, 6, Overlap::kPartial}};
  for (const auto& [a, b, length, relation] : cases) {
    EXPECT_EQ(interval_overlap(a, b).length, length);
    EXPECT_EQ(interval_overlap(a, b).relation, relation);
  }
}

// Lengths that int cannot hold stop at its limits; the ratio is exact.
TEST(Intervals, OverlapOfIntervalsAsLongAsIntAllows) {
  // The first overlap is 2^31 values long, one more than int holds, yet its ratio is 1. The ratio
  // is taken of the shorter interval; in the second case both are 2^31 + 1 long.
  const std::tuple<Interval, Interval, int, Overlap::Relation, double> cases[] = {
      {{kIntMin, kIntMax}, {kIntMin + 1, 0}, kIntMax, Overlap::kNested, 1},
      {{kIntMin, 0}, {-1, kIntMax}, 2, Overlap::kPartial, 2 / (1.0 - kIntMin)},
      {{kIntMin, kIntMin}, {kIntMax, kIntMax}, kIntMin, Overlap::kApart, 0},
      {{0, kIntMax}, {kIntMax, kIntMax}, 1, Overlap::kNested, 1}};
  for (const auto& [a, b, length, relation, ratio] : cases) {
    EXPECT_EQ(interval_overlap(a, b).length, length);
    EXPECT_EQ(interval_overlap(a, b).relation, relation);
    EXPECT_DOUBLE_EQ(interval_overlap_ratio(a, b), ratio);
  }
}

// Edges and lengths that would pass the limits of int stop there; what int can hold is as before.
TEST(Rects, WidenMoveAndMeasureUpToTheLimitsOfInt) {
  const std::tuple<Rect, int, int, Rect> widened[] = {
      {{0, 0, 9, kIntMax - 3}, 4, 4, {-4, -4, 13, kIntMax}},
      {{kIntMin + 2, 5, 0, 5}, 4, 0, {kIntMin, 5, 4, 5}},
      {{-1, -1, 1, 1}, kIntMax, kIntMax, {kIntMin, kIntMin, kIntMax, kIntMax}},
      {{10, 20, 30, 40}, -2, 3, {12, 17, 28, 43}}};
  for (const auto& [rect, dx, dy, wanted] : widened) EXPECT_EQ(rect.widened(dx, dy), wanted);

  // Each edge stops by itself, so a rectangle pushed against a limit can shrink: in the first two
  // cases two columns or two rows become one.
  const std::tuple<Rect, int, int, Rect> moved[] = {
      {{kIntMax - 1, 0, kIntMax, 0}, 5, -1, {kIntMax, -1, kIntMax, -1}},
      {{0, kIntMin, 0, kIntMin + 1}, kIntMin, -3, {kIntMin, kIntMin, kIntMin, kIntMin}},
      {{1, 2, 3, 4}, -1, -2, {0, 0, 2, 2}}};
  for (const auto& [rect, dx, dy, wanted] : moved) EXPECT_EQ(rect.moved(dx, dy), wanted);

  // Width is right - left + 1, which makes the last one 2 - 5 + 1 = -2. The area multiplies the
  // sides as already limited.
  const std::tuple<Rect, int, int, int64_t> sizes[] = {
      {{-4, 0, kIntMax, 1}, kIntMax, 2, 2LL * kIntMax},
      {{0, kIntMax, 0, kIntMin}, 1, kIntMin, kIntMin},
      {{3, 4, 12, 6}, 10, 3, 30},
      {{5, 5, 2, 4}, -2, 0, 0}};
  for (const auto& [rect, width, height, area] : sizes) {
    EXPECT_EQ(rect.width(), width) << testing::PrintToString(rect);
    EXPECT_EQ(rect.height(), height) << testing::PrintToString(rect);
    EXPECT_EQ(rect.area(), area) << testing::PrintToString(rect);
  }
}

// In tenths of an inch, less a margin of a twentieth of the shorter side but at most 100 pixels.
TEST(PageFit, ScalesToTheTighterSideOfThePage) {
  // The longer side of the page goes along the longer side of the image. For 4000 by 3000 the
  // margin is 100, not 150, and 3900 / 3 = 1300 is tighter than 2900 / 2 = 1450.
  const std::tuple<int, int, int> cases[] = {
      {2000, 3000, 950}, {3000, 2000, 950}, {1000, 1500, 475}, {4000, 3000, 1300}};
  for (const auto& [width, height, scale] : cases) {
    EXPECT_EQ(image_fit_scale(30, 20, make_image({width, height, 1, 1})), scale) << width;
  }
}

TEST(SideIntersection, LiesOnBothSidesInEitherMode) {
  const tetragon_side_type verticals[] = {{0, 0, 100}, {0, 0.1, 100}, {1e-4, -0.05, 100}};
  const tetragon_side_type horizontals[] = {{0, 0, 200}, {0, -0.1, 200}, {-2e-4, 0.1, 200}};
  for (bool legacy : {true, false}) {
    set_legacy_scaling_mode(legacy);
    for (const auto& vertical : verticals) {
      for (const auto& horizontal : horizontals) {
        double_point_type corner;
        ASSERT_OK(intersect_sides(1000, 800, vertical, horizontal, {0, 0}, corner));
        EXPECT_NEAR(corner.x, side_at(vertical, corner.y), 0.6);
        EXPECT_NEAR(corner.y, side_at(horizontal, corner.x), 0.6);
      }
    }
  }
}

TEST(SideIntersection, StraightensAFaintBowAndReportsSidesThatNeverMeet) {
  double_point_type corner;
  ASSERT_OK(intersect_sides(1000, 800, {0, 0, 10}, {0.5e-6, 0, 20}, {}, corner));
  // The bow rises by 0.5e-6 * 1000 * 1000 = 0.5 over the width, and the corner lies at half of
  // that. On the curve itself y would be 20.00005.
  EXPECT_DOUBLE_EQ(corner.y, 20.25);
  // In turn: a diagonal that misses a parabola, since x = x * x + 50 has no real root; two
  // parabolas that do not meet; two parallel lines.
  EXPECT_EQ(intersect_sides(100, 100, {0, 1, 0}, {1, 0, 50}, {}, corner), Status::kNoIntersection);
  EXPECT_EQ(intersect_sides(100, 100, {1, 0, 50}, {1, 0, 50}, {}, corner), Status::kNoIntersection);
  EXPECT_EQ(intersect_sides(100, 100, {0, 1, 0}, {0, 1, 5}, {}, corner), Status::kNoIntersection);
}

}  // namespace
}  // namespace eqpx
