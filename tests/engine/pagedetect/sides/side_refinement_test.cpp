/*
 * Covers the steps that work on page sides once they have been fitted: accepting a parabola,
 * deriving crop constants, carrying curves over to new corners, dropping stray points, moving
 * points out of a shadow and estimating the camera pose. Most of them share the edge points, whose
 * label says whether a point is still in use, and the side coefficients a, b and c. Each test
 * builds its own small geometry and can be followed by itself.
 */
#include <gtest/gtest.h>

#include "engine/pagedetect/sides/camera_pose.h"
#include "engine/pagedetect/sides/outlying_points.h"
#include "engine/pagedetect/sides/side_equations.h"
#include "engine/pagedetect/sides/side_fits.h"
#include "engine/pagedetect/sides/side_shadows.h"
#include "tests/engine/pagedetect/default_settings.h"

namespace eqpx::pagedetect {
namespace {

TEST(SideFits, AParabolaMustCoverMostOfItsSide) {
  Vector<edge_point> points;
  for (int x = 100; x <= 750; x += 10) {
    // Multiplying by 1.0 makes x a double, since braces do not allow an int variable to narrow.
    points.push_back({1.0 * x, 200 + 4e-5 * square(x - 500), kFirstTubeLabel});
  }
  const SidePoints top = {Side::kTop, points, {0, 0, 1199, 799}, 2};
  const tetragon_side_type line = {0, 0, 202, 0};
  tetragon_side_type curve;
  // The points span 650 pixels. That is 65% of the side from 100 to 1100 and is enough, while
  // 64.4% of the side to 1110 is not.
  ASSERT_OK(check_side_parabolic(top, line, 16, 100, 1100, curve));
  EXPECT_NEAR(curve.a, 4e-5, 5e-6);
  ASSERT_OK(check_side_parabolic(top, line, 16, 100, 1110, curve));
  // Too little cover is not an error: the status is OK and the straight line comes back with a =
  // 0.
  EXPECT_EQ(curve.a, 0);
  EXPECT_EQ(curve.c, 202);
}

TEST(SideEquations, CropCurvesEncloseThePointsInUse) {
  tetragon_sides_type sides{};
  const tetragon_type box = {{10, 20}, {510, 15}, {14, 420}, {514, 415}};
  set_linear_sides_from_corners({true, {{12, 25}, {505, 20}, {16, 415}, {510, 410}}, box}, sides);
  // The slope comes from the outer box, (14 - 10) / (420 - 20) = 0.01, and the constant from the
  // inner corner: 12 - 0.01 * 25 = 11.75. The box corner gives the crop constant, 10 - 0.01 * 20 =
  // 9.8.
  EXPECT_DOUBLE_EQ(sides.left.c, 11.75);
  EXPECT_DOUBLE_EQ(sides.left.c_crop, 9.8);

  edges_struct edges;
  edges.points.top = {{8, 100, kFirstTubeLabel}, {0, 100, kDroppedLabel}};
  edges.points.right = {{2, 100, kFirstTubeLabel}};
  set_crop_constants(edges, sides);
  // A point of the top side pushes the left crop out: 8 - 0.01 * 100 = 7. The dropped point at x =
  // 0 would have given -1 and is ignored.
  EXPECT_DOUBLE_EQ(sides.left.c_crop, 7);
  // The only right-hand point lies far inside the right side, so the crop constant stays at the
  // side's own.
  EXPECT_DOUBLE_EQ(sides.right.c_crop, sides.right.c);
}

TEST(SideEquations, CarryingTheReferenceItselfKeepsTheCurves) {
  const CurvedPage page = {
      1000, 800, {{0, 0, 100, 0}, {0, 0, 900, 0}, {1e-4, -0.1, 120, 0}, {0, 0.02, 700, 0}}};
  const tetragon_type reference = upright_tetragon(0, 0, 400, 300);
  tetragon_type corners;
  tetragon_sides_type sides{};
  ASSERT_OK(curve_corners_and_sides(page, reference, reference, corners, sides));
  // At x = 100 the top curve gives 1 - 10 + 120 = 111.
  EXPECT_NEAR(corners.top_left.y, 111, 0.01);
  for (Side side : kAllSides) {
    for (double along : {100, 300, 700}) {
      EXPECT_NEAR(side_at(at(sides, side), along), side_at(at(page.sides, side), along), 0.01);
    }
  }
}

TEST(OutlyingPoints, OnlyALongParallelRunOutsideASideStays) {
  edges_struct edges;
  const auto add = [&](double x, double y) { edges.points.left.push_back({x, y, 11}); };
  add(97, 110);                                               // Just within three tubes.
  for (int y = 200; y <= 260; y += 10) add(80, y);            // A second sheet.
  for (int i = 0; i < 5; ++i) add(90 - 4 * i, 400 + 20 * i);  // A finger.
  add(-1, 600);                                               // Too far for a run.
  add(100, 1202);                                             // Beyond the bottom side.
  // The left side stands at x = 100. The first eight points stay: the near one and the seven of
  // the upright run at x = 80. The finger slants by 16 pixels over 80 and is dropped.
  reject_outside_edge_points(upright_tetragon(100, 100, 900, 1200), 1, edges);
  for (int i = 0; i < count_of(edges.points.left); ++i) {
    EXPECT_EQ(edges.points.left[i].label, i < 8 ? 11 : kDroppedLabel) << i;
  }
}

TEST(SideShadows, PointsOfEnabledSidesMoveToThePaper) {
  cv::Mat scene(400, 400, CV_8UC1, cv::Scalar(120));
  // The shadow is a frame 20 pixels wide around the paper, darker than the desk, and the points
  // start on its outer border.
  scene(cv::Rect(80, 80, 240, 240)) = 100;
  scene(cv::Rect(100, 100, 200, 200)) = 230;
  const Image image = test_support::to_image(scene, 200);
  page_detect_settings_type settings = default_settings(image);
  settings.remove_shadows_at = {.left = 1, .bottom = 1};
  // A step of 0 must not keep the shadow removal from ending.
  settings.shadow_step = 0;
  edges_struct edges;
  for (double along = 90; along <= 310; along += 10) {
    edges.points.left.push_back({80, along, kFirstTubeLabel});
    edges.points.right.push_back({319, along, kFirstTubeLabel});
    edges.points.bottom.push_back({along, 319, kFirstTubeLabel});
  }
  remove_side_shadows(image, settings, {{{.median = 120}}}, upright_tetragon(80, 80, 319, 319),
                      edges);
  // This holds for the points at 90, 300 and 310 as well, where the row crosses no paper.
  for (const edge_point& point : edges.points.left) EXPECT_NEAR(point.x, 100, 2);
  for (const edge_point& point : edges.points.bottom) EXPECT_NEAR(point.y, 299, 2);
  // The right side is not enabled, so its points must not move at all.
  for (const edge_point& point : edges.points.right) EXPECT_EQ(point.x, 319);
}

TEST(CameraPose, RecoversTheAspectOfATiltedPage) {
  // A page of 160 x 120 mm, 300 mm from a camera that is pitched by 20 degrees.
  const tetragon_type page = map_corners(upright_tetragon(-80, -60, 80, 60), [](auto p) {
    // 2000 pixels over 5 mm are 400 per mm, which the focal length of 4.1 mm scales by the
    // distance. The pitch makes that distance depend on p.y, so the page narrows towards one end.
    const double pixels_per_mm = 400 * 4.1 / (300 + p.y * std::sin(radians(20)));
    return double_point_type{1000 + p.x * pixels_per_mm,
                             750 + p.y * std::cos(radians(20)) * pixels_per_mm};
  });
  rect_param_typeB rect;
  estimate_pitch_roll_focal_dist(2000, 1500, page, {5, 3.75, 4.1}, rect);
  EXPECT_NEAR(rect.camera_pitch, 20, 0.2);
  EXPECT_NEAR(rect.target_aspect, 0.75, 0.005);
  EXPECT_EQ(rect.focal_length, 4.1);

  // A focal length of 0 stands for an unknown one: the estimate has to supply it and still meet
  // the corners closely.
  estimate_pitch_roll_focal_dist(2000, 1500, page, {5, 3.75, 0}, rect);
  EXPECT_LT(rect.max_corner_deviation, 0.1);
  EXPECT_GT(rect.focal_length, 0);
}

}  // namespace
}  // namespace eqpx::pagedetect
