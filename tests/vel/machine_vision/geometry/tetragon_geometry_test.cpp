/*
 * Checks the step from four side equations to corners, and the mapping of a skewed page onto an
 * upright rectangle and back. Left and right sides give x as a function of y, top and bottom give
 * y as a function of x, and mixing the two up yields wrong corners. Sides are listed left, right,
 * top, bottom.
 */
#include "vel/machine_vision/geometry/tetragon_geometry.h"

#include <gtest/gtest.h>

#include "vel/machine_vision/geometry/rectangularization.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr linear_tetragon_sides_type kSkewed = {{0.05, 40}, {-0.1, 460}, {0.02, 30}, {0.06, 240}};

TEST(TetragonGeometry, CornersLieOnBothOfTheirSides) {
  for (double flank_bend : {0.0, 2e-4}) {
    for (double level_bend : {0.0, -1e-4}) {
      const tetragon_side_type flank = {flank_bend, -0.1, 460};
      const tetragon_side_type level = {level_bend, 0.06, 240};
      // A bend is the quadratic coefficient, so the four combinations cover straight and curved
      // sides. The corner must satisfy both equations to within half a pixel.
      const auto corner = find_intersection(flank, level, 500, 300, {0, 0});
      ASSERT_TRUE(corner);
      EXPECT_NEAR(numeric::side_at(flank, corner->y), corner->x, 0.5);
      EXPECT_NEAR(numeric::side_at(level, corner->x), corner->y, 0.5);
    }
  }
}

TEST(TetragonGeometry, SidesThatDoNotMeetLeaveTheImagesCorner) {
  // The right side is x = y and the bottom is y = x * x + 5, which have no real point in common,
  // so the corner falls back to the image's last pixel. The top left comes from the crop offsets
  // 10 and 20, not from 9 and 19.
  const tetragon_sides_type sides = {{0, 0, 9, 10}, {0, 1, 0, 0}, {0, 0, 19, 20}, {1, 0, 5, 5}};
  const tetragon_type corners = find_tetragon_corners_from_sides(500, 300, true, sides);
  EXPECT_EQ(length_of(corners.top_left, {10, 20}), 0);
  EXPECT_EQ(length_of(corners.bottom_right, {499, 299}), 0);
}

TEST(TetragonGeometry, AMissingTopFollowsFromTheAspect) {
  // The parallel flanks meet the bottom at right angles, since the slopes -0.1 and 0.1 cancel, so
  // a true rectangle of ratio 0.5 exists.
  const auto tetragon =
      determine_linear_tetragon_notop({{-0.1, 50}, {-0.1, 450}, {}, {0.1, 300}}, 0.5);
  ASSERT_TRUE(tetragon);
  EXPECT_NEAR(determine_rect_90_error(tetragon->corners), 0, 1e-6);
  EXPECT_NEAR(determine_aspect_tetragon(tetragon->corners).ratio, 0.5, 1e-9);
  EXPECT_LT(tetragon->corners.top_left.y, tetragon->corners.bottom_left.y);
  // Both flanks are the same line, which leaves no width to derive a height from.
  EXPECT_FALSE(determine_linear_tetragon_notop({{0, 50}, {0, 50}, {}, {0, 300}}, 0.5));
}

TEST(Rectangularization, CarriesTheCornersOntoARectangleOfTheAspect) {
  const auto document = determine_linear_tetragon_and_sides(500, 300, 0.5, kSkewed);
  ASSERT_TRUE(document && document->straightened);
  const RectangularizationMap& map = document->map;
  EXPECT_NEAR(determine_aspect_tetragon(map.target).ratio, 0.5, 1e-9);
  // Each corner is carried to the target directly and by way of its position within the page, then
  // back from that position to the page.
  for (auto corner : numeric::kCorners) {
    const double_point_type point = map.page.*corner;
    const PagePosition place = find_intrinsic_tetragon_coordinates(map.sides, point).position;
    EXPECT_LT(length_of(*point_coord_after_rectangularization(map, point), map.target.*corner),
              1e-5);
    EXPECT_LT(length_of(*machine_vision::map_target_rect_coordinates(map.target, place),
                        map.target.*corner),
              1e-5);
    EXPECT_LT(length_of(*map_target_tetragon_coordinates(map.page, place), point), 1e-5);
  }

  const tetragon_type turned =
      determine_rectangularized_tetragon(*determine_linear_tetragon(kSkewed));
  EXPECT_LT(length_of(turned.top_left, map.page.top_left), 1e-9);
  EXPECT_LT(determine_rect_90_error(turned), 1e-5);
}

}  // namespace
}  // namespace tavex::vel::machine_vision
