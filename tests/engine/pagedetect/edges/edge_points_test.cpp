// Judging a page's edge points, and the crop box around them.

#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/edges/crop_confidence.h"
#include "engine/pagedetect/edges/fixed_angle_fit.h"
#include "engine/pagedetect/edges/small_tabs.h"
#include "engine/pagedetect/side_frame.h"
#include "tests/engine/pagedetect/default_settings.h"

namespace eqpx {
namespace {

using namespace pagedetect;

// Bounds are inclusive, so the page from 300 to 1100 is 801 pixels wide and the image 1400.
constexpr Rect kImage = {0, 0, 1399, 1399};
constexpr Rect kPage = {300, 200, 1100, 1000};

page_detect_settings_type settings() {
  return default_settings(make_image({30, 30, 8, 1, 200, 200}));
}

// Points every four pixels around the page, which is turned about the origin. Three points of each
// side stand `tab` pixels out.
edges_struct outline(double angle, int tab = 0) {
  edges_struct edges = allocate_edges(kImage.width(), kImage.height());
  edges.column_step = edges.row_step = 4;
  edges.support_label = kFirstTubeLabel;
  for (Side side : kAllSides) {
    const Interval range = kPage.along(axis_of(side));
    for (int i = range.first; i <= range.last; i += 4) {
      // Subtracting the inward direction moves the points at 600, 604 and 608 away from the page.
      // Index n lies at 300 + 4n along the top and at 200 + 4n along the left.
      const double position = at(kPage, side) - (i >= 600 && i < 612 ? inward(side) * tab : 0);
      const double_point_type p = inverse_transform_point(RigidMotion::from_degrees(angle),
                                                          point_at(side, 1.0 * i, position));
      edges.points[side].push_back({p.x, p.y, kFirstTubeLabel});
    }
  }
  return edges;
}

tetragon_type crop_box(const edges_struct& edges, page_result_type& result,
                       const edges_struct* other = nullptr) {
  return determine_crop_box(kImage.width(), kImage.height(), edges, other, 0.01, result);
}

TEST(CropBox, HoldsThePointsInUseOrElseTheImage) {
  page_result_type result = {.angle = 5};
  edges_struct edges = outline(5);
  // Counted, this point at the image's corner would stretch the box beyond 801 pixels; its label
  // excludes it.
  edges.points.left.push_back({0, 0, kDroppedLabel});
  crop_box(edges, result);
  EXPECT_EQ(std::pair(result.rot_width, result.rot_height), std::pair(801, 801));
  EXPECT_NEAR(result.shift_x, 0.5 - kPage.left, 1e-6);

  // An angle below the 0.01 that crop_box passes on is replaced by exactly 0.
  result.angle = 0.005;
  crop_box(outline(0), result);
  EXPECT_EQ(std::tuple(result.angle, result.rot_width, result.rot_height), std::tuple(0, 806, 802));

  crop_box({}, result);
  EXPECT_EQ(std::tuple(result.shift_x, result.rot_width), std::tuple(0, kImage.width()));
}

TEST(CropBox, TheOtherSideWidensOnlyWhatIsBorrowed) {
  edges_struct edges = outline(0);
  edges_struct other = outline(0, 50);
  // The page is symmetric about 700, so mirroring across 1400 takes the other's tab at 1150 to 250
  // and the box's left to 249.5. The top stays at 199.5 despite the other's tab there.
  other.mirror_width = 1400;
  edges.borrow.left = true;
  page_result_type result;
  const tetragon_type box = crop_box(edges, result, &other);
  EXPECT_EQ(box.top_left.x, 249.5);
  EXPECT_EQ(box.top_left.y, 199.5);
  EXPECT_EQ(box.bottom_right.x, 1099.5);
}

TEST(SmallTabs, AreCutOffEverySideOfATurnedPage) {
  for (const int margin : {6, 0}) {
    edges_struct edges = outline(5, 40);
    page_result_type result = {.angle = 5};
    page_tetragons_type fit;
    fit_sides_at_angle({1400, 1400, 0}, settings(), edges, fit, result);
    ASSERT_TRUE(fit.found);
    TabSearch search = {
        .crop = crop_box(edges, result), .area = kImage, .angle = 5, .margin = margin};
    search.sides.slope = std::tan(radians(5));
    // A side tilted by the angle meets the axis at its upright distance divided by the cosine: 300
    // becomes about 301.1 on the left.
    for (Side side : kAllSides) {
      search.sides.position[side] = at(kPage, side) / std::cos(radians(5));
    }
    for (Axis axis : kBothAxes) remove_small_tabs(search, axis, edges);
    // The box used for the search still held the tabs, so it is computed again. Only margin 6 has
    // its size checked.
    crop_box(edges, result);
    if (margin > 0) {
      EXPECT_EQ(std::pair(result.rot_width, result.rot_height), std::pair(801, 801));
    }
  }
}

TEST(StrayPoints, LoneOnesAndThoseOnStreaksGo) {
  edges_struct edges = outline(0);
  edge_point& lone = edges.points.left[50] = {100, 400, 12};
  edge_point& at_border = edges.points.left[80] = {3, 520, 12};
  edge_point& on_streak = edges.points.top[50] = {500, 190, kFirstTubeLabel};
  edge_point& off_streak = edges.points.top[60] = {540, 190, kFirstTubeLabel};
  // A streak counts for its own side: the top point at 540 stays, because 540 is marked along the
  // bottom.
  edges.top_streaks[500] = edges.bottom_streaks[540] = 1;
  reject_stray_points({1400, 1400, 4}, settings(), {.position = {300, 1100, 200, 1000}}, edges);
  EXPECT_EQ(lone.label, kDroppedLabel);
  EXPECT_EQ(at_border.label, 12);
  EXPECT_EQ(on_streak.label, kDroppedLabel);
  EXPECT_EQ(off_streak.label, kFirstTubeLabel);
}

TEST(CropConfidence, AWeakSideRunsOutToTheBorder) {
  edges_struct edges = outline(0);
  // Of 201 points 40 remain, which gives the 20 percent expected below; the overall confidence is
  // that of the weakest side.
  edges.points.right.resize(40);
  page_result_type result = {.found = true};
  const tetragon_type box = crop_box(edges, result);
  determine_crop_confidences(edges, nullptr, kImage, 18, box, result);
  EXPECT_EQ(result.crop_confidence, 20);
  EXPECT_GE(result.side_crop_confidence.top, 100);

  page_detect_settings_type strict = settings();
  strict.min_ok_crop_confidence = {50, 50, 50, 50};
  ASSERT_TRUE(complete_low_confidence_sides(strict, kImage, box, edges, result));
  crop_box(edges, result);
  // The right side has moved from 1100 out to the border, so the box spans 300 to 1399.
  EXPECT_EQ(result.rot_width, 1100);
  // The right side falls short of 50, so asking for four good sides makes the completion refuse.
  strict.min_ok_crop_sides = 4;
  EXPECT_FALSE(complete_low_confidence_sides(strict, kImage, box, edges, result));

  result.found = false;
  determine_crop_confidences(edges, nullptr, {0, 0, 2, 2}, 18, box, result);
  EXPECT_EQ(result.crop_confidence, 0);
}

}  // namespace
}  // namespace eqpx
