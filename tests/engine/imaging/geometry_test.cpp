/*
 * Checks geometry on page outlines, given either as four curved sides or as four corners. Expected
 * values come from moving single points, from distances to the original sides, or from small drawn
 * images whose pixels are read back. Side lists run left, right, top, bottom; corner lists run top
 * left, top right, bottom left, bottom right.
 */
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/geometry/page_overlay.h"
#include "engine/imaging/geometry/side_transforms.h"
#include "engine/imaging/geometry/side_tubes.h"
#include "numeric/distance.h"
#include "tests/engine/imaging/reference.h"

namespace eqpx {
namespace {

constexpr tetragon_sides_type kSides{
    {1e-4, 0.02, 30, 33}, {-2e-4, 0.05, 370, 366}, {3e-4, -0.1, 40, 44}, {1e-4, 0.01, 250, 245}};

// Whether points of the old crop curves, once moved, all lie on one of the new ones.
template <class Move>
bool sides_follow(const tetragon_sides_type& moved, Move move) {
  // A vertical side gives x as a function of y, so its points are transposed before the curve is
  // evaluated. Any side may match, because a quarter turn makes a left side into a top or bottom
  // one.
  const auto on_side = [&](double_point_type p) {
    return std::ranges::any_of(kAllSides, [&](Side side) {
      const double_point_type q = is_vertical(side) ? transposed(p) : p;
      return std::abs(side_at(crop_curve(at(moved, side)), q.x) - q.y) < 1e-9;
    });
  };
  for (Side side : kAllSides) {
    for (const double along : {60, 130, 220}) {
      const double_point_type p{along, side_at(crop_curve(at(kSides, side)), along)};
      if (!on_side(move(is_vertical(side) ? transposed(p) : p))) return false;
    }
  }
  // Matching against any side would also accept left and right swapped, so their order is checked
  // separately.
  return moved.left.c < moved.right.c && moved.top.c < moved.bottom.c;
}

TEST(SideTransforms, MoveCurvesWithTheirPoints) {
  for (const int angle : {0, 90, 180, 270}) {
    EXPECT_TRUE(sides_follow(rotate_tetragon_sides(400, 300, angle, kSides),
                             [&](double_point_type p) { return rotate_point(400, 300, angle, p); }))
        << angle;
  }
  tetragon_sides_type sides = kSides;
  // Scaling has to come before the offset: the other order would turn x into 2 * x + 14 instead of
  // 2 * x + 7.
  scale_tetragon_sides(sides, 2);
  offset_tetragon_sides(sides, 7, -20);
  EXPECT_TRUE(sides_follow(sides, [](double_point_type p) {
    return double_point_type{2 * p.x + 7, 2 * p.y - 20};
  }));
}

TEST(Inset, MovesEverySideOrNothing) {
  const tetragon_type page{{10, 20}, {300, 0}, {0, 200}, {320, 240}};
  tetragon_type inset = page;
  // The refused inset must leave the corners alone, because the next call starts from them and is
  // measured against `page`.
  EXPECT_FALSE(inset_tetragon(inset, 95));
  ASSERT_TRUE(inset_tetragon(inset, 10));
  for (Side side : kAllSides) {
    const auto [from, to] = side_ends(page, side);
    for (const double_point_type corner : side_ends(inset, side)) {
      EXPECT_NEAR(point_line_distance(from, to, corner), 10, 1e-9);
      EXPECT_TRUE(point_inside_tetragon_sides(corner, page));
    }
  }
  // A negative inset moves outwards, here by 1.5 times its amount. The same factor would turn 80
  // into 120, yet 37 is expected, so large inward insets are held back.
  EXPECT_DOUBLE_EQ(set_inset_tetragon(upright_tetragon(0, 0, 1000, 600), -8, 300).top_left.x, -12);
  EXPECT_DOUBLE_EQ(set_inset_tetragon(upright_tetragon(0, 0, 1000, 600), 80, 300).top_left.y, 37);
}

TEST(Inset, WhitensByBytes) {
  Image image = sprinkled(70, 10, 100);
  whiten_outside_tetragon(image, upright_tetragon(10, 2, 50, 7));
  EXPECT_TRUE(follows(image, [](int x, int y, int) {
    // Columns are cut at multiples of 8: the left bound 10 becomes 16, and black ends at 39,
    // before the byte that precedes the one holding 50. Rows 2 to 7 are kept exactly.
    return Rect{16, 2, 39, 7}.contains(x, y) ? 0 : 255;
  }));
}

TEST(SideTubes, FitATurnedRectangleAndDropStrays) {
  edges_struct edges;
  for (int i = 0; i <= 85; ++i) {
    const double along = 10 * i;
    // The left side leans by the same 0.02 as the top, with opposite sign, which makes the corner
    // a right angle. Point 40 is pushed 30 pixels off its line.
    edges.points.left.push_back({100 - 0.02 * along + (i == 40 ? 30 : 0), along, 11});
    edges.points.right.push_back({900 - 0.02 * along, along, 11});
    edges.points.top.push_back({along, 50 + 0.02 * along, 11});
  }
  edges.points.bottom = {{0, 700, 2}, {0, 720, 2}};
  EXPECT_EQ(determine_error_thr(edges), (tube_thr_type{2, 2, 2, 1}));
  side_tube_stats_type stats;
  EXPECT_EQ(estimate_side_tube_stats(20, 11, edges, stats), 100);
  EXPECT_NEAR(stats.slope, 0.02, 1e-9);
  EXPECT_EQ(stats.support, (PerSide<int>{85, 86, 86, 0}));
  // The stray leaves the left side's support at 85 and its label goes up from 11 to 12, which the
  // second estimate below relies on.
  EXPECT_EQ(edges.points.left[40].label, 12);
  EXPECT_EQ(stats.position.bottom, 720);
  // Substituting x = 100 - 0.02 * y into y = 50 + 0.02 * x gives y = 52 / 1.0004 = 51.98 and x =
  // 98.96.
  EXPECT_LT(length_of(common_slope_rectangle_corners(stats).top_left, {98.96, 51.98}), 0.01);

  // The lone stray gives no slope.
  EXPECT_EQ(estimate_side_tube_stats(1, 12, edges, stats), 0);
  EXPECT_EQ(stats.position.right, kMissingSidePosition);
}

TEST(PageOverlay, DrawsTheOutlineThatIsCropped) {
  page_detect_result_type result;
  result.sides = {{0, 0, 5, 10}, {0, 0, 95, 90}, {0, 0, 5, 10}, {0, 0, 95, 90}};
  result.tetragon_crop = upright_tetragon(10, 10, 90, 90);
  result.use_page_corners = upright_tetragon(30, 30, 70, 70);
  for (const int border : {10, 30}) {
    Image image = make_image(format_of(100, 100, 24), 0);
    image_draw_page_result(image, result, {.curved = border == 10});
    EXPECT_EQ(
        sum_over({0, 50, 49, 50}, [&](int x, int y) { return level(image, x, y, 1) ? x : 0; }),
        5 * border);
    EXPECT_EQ(level(image, border, border, 2), 255);
  }
}

}  // namespace
}  // namespace eqpx
