/*
 * Pins the geometry of four-cornered outlines: spans by row and column, intersection, rotation,
 * corner naming and division into cells. Most expectations follow from kTilted, whose sides all
 * slope, so that a mix-up of sides or axes changes the numbers. Corners are listed top left, top
 * right, bottom left, bottom right.
 */
#include "numeric/tetragon.h"

#include <gmock/gmock.h>

#include <cmath>

namespace numeric {
namespace {

using testing::ElementsAre;

// A diamond-like outline whose top-right corner is the highest and bottom-left the lowest.
constexpr tetragon_type kTilted = {{0, 10}, {40, 0}, {10, 50}, {50, 40}};

void expect_near(const tetragon_type& found, const tetragon_type& wanted) {
  for (auto corner : kCorners) {
    EXPECT_NEAR((found.*corner).x, (wanted.*corner).x, 1e-6);
    EXPECT_NEAR((found.*corner).y, (wanted.*corner).y, 1e-6);
  }
}

TEST(Rounding, GoesAwayFromZeroAndSurvivesWildValues) {
  EXPECT_EQ(true_int(2.5), 3);
  EXPECT_EQ(true_int(-2.5), -3);
  // The two roundings differ below zero: cutting -1.7 + 0.5 = -1.2 toward zero gives -1.
  EXPECT_EQ(round_half_up(-1.7), -1);
  // A plain cast of 1e300 or NaN to int is undefined in C++, so only the sign of the result is
  // pinned.
  EXPECT_GT(true_int(1e300), 0);
  EXPECT_LT(true_int(NAN), 0);
}

TEST(Tetragon, SpansFollowTopAndBottomBeyondTheFlanks) {
  // The top side reaches row 5 at x = 20 and the right side at 41.25, hence 41.
  EXPECT_EQ(tetragon_span_at_row(5, kTilted), (Interval{20, 41}));
  EXPECT_EQ(tetragon_span_at_row(30, kTilted), (Interval{5, 48}));
  EXPECT_EQ(tetragon_span_at_row(45, kTilted), (Interval{9, 30}));
  EXPECT_EQ(tetragon_span_at_row(51, kTilted), (Interval{kNoFirst, kNoLast}));
  // Here 5 is a column: the top side crosses it at y = 8.75 and the left side at y = 30.
  EXPECT_EQ(tetragon_row_extent(5, kTilted), (Interval{9, 30}));
  EXPECT_TRUE(tetragon_contains_point(25, 25, kTilted));
  EXPECT_FALSE(tetragon_contains_point(2, 2, kTilted));
}

TEST(Tetragon, StartsAndStopsAreEmptyOnRowsThatMissIt) {
  const tetragon_type box = upright_tetragon(3, 1, 20, 2);
  std::array<int, 3> starts, stops;
  compute_starts_stops_for_tetragon(&box, 10, starts, stops);
  // Row 0 lies above the box and gets a start beyond its stop. The other rows start one left of 3
  // and stop at the width, 10, instead of 20.
  EXPECT_THAT(starts, ElementsAre(9998, 2, 2));
  EXPECT_THAT(stops, ElementsAre(-9998, 10, 10));
}

TEST(Tetragon, IntersectsWithoutHoldingACorner) {
  const tetragon_type bar = upright_tetragon(0, 10, 30, 20);
  // The two bars form a plus sign, so neither holds a corner of the other; the next pair shares
  // only the point (30, 20).
  EXPECT_TRUE(tetragons_intersect(bar, upright_tetragon(10, 0, 20, 30)));
  EXPECT_TRUE(tetragons_intersect(bar, upright_tetragon(30, 20, 40, 30)));
  EXPECT_FALSE(tetragons_intersect(kTilted, upright_tetragon(0, 0, 3, 3)));
}

TEST(Tetragon, APointOnASideLineLiesWithinTheSides) {
  // Both top corners coincide, so the top side has no length and no direction.
  const tetragon_type apex = {{10, 0}, {10, 0}, {0, 20}, {20, 20}};
  const struct {
    tetragon_type tetragon;
    double_point_type point;
    bool inside;
  } cases[] = {
      {kTilted, {20, 5}, true},  {kTilted, {5, 30}, true}, {kTilted, {50, 40}, true},
      {kTilted, {20, 4}, false}, {apex, {10, 0}, true},    {apex, {10, 21}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(point_inside_tetragon_sides(c.point, c.tetragon), c.inside)
        << c.point.x << ", " << c.point.y;
  }
}

TEST(Tetragon, CornersKeepTrueNamesThroughAnyTurn) {
  const tetragon_type box = upright_tetragon(10, 20, 30, 25);
  // On a page 100 wide a quarter turn takes (x, y) to (y, 99 - x), so x from 10 to 30 becomes y
  // from 89 to 69.
  expect_near(tetragon_rotate(100, 50, 90, box), upright_tetragon(20, 69, 25, 89));
  expect_near(tetragon_rotate(100, 50, 180, box), upright_tetragon(69, 24, 89, 29));
  // Turning back needs the turned page's size, 50 by 100.
  expect_near(tetragon_rotate(50, 100, 270, tetragon_rotate(100, 50, 90, box)), box);

  // Steps of ten degrees skip the odd multiples of 45, where two sides could equally be the top.
  for (int angle = -170; angle <= 180; angle += 10) {
    const RigidMotion turn = RigidMotion::from_degrees(angle);
    const tetragon_type t =
        relabel_upright(map_corners(box, [&](auto p) { return transform_point(turn, p); }));
    EXPECT_GT(t.top_right.x - t.top_left.x, std::abs(t.top_right.y - t.top_left.y)) << angle;
    EXPECT_GT(t.bottom_left.y, t.top_left.y) << angle;
  }
}

TEST(Tetragon, IsRebuiltFromItsSideLinesAndCutIntoCells) {
  linear_tetragon_sides_type sides;
  for (Side side : kAllSides) at(sides, side) = line_of_side(kTilted, side);
  expect_near(corners_from_side_lines(sides), kTilted);
  expect_near(tetragon_grid_cell(2, 2, 1, 0, kTilted), {{20, 5}, {40, 0}, {25, 25}, {45, 20}});
  // Column 2 is outside the two columns, 0 and 1, and gives the whole tetragon.
  expect_near(tetragon_grid_cell(2, 2, 2, 0, kTilted), kTilted);
}

}  // namespace
}  // namespace numeric
