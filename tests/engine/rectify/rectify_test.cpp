#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "engine/rectify/background_model.h"
#include "engine/rectify/page_warp.h"
#include "engine/rectify/source_mapping.h"
#include "numeric/distance.h"
#include "tests/engine/support/images.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

using namespace test_support;

constexpr tetragon_type kPage = {{40, 25}, {260, 35}, {30, 180}, {275, 170}};
constexpr tetragon_type kTarget = upright_tetragon(0, 0, 199, 119);

// kPage with its top and bottom sagging by 6 pixels.
tetragon_sides_type sagging_sides() {
  tetragon_sides_type sides = set_linear_boundary_sides(kPage);
  for (Side side : {Side::kTop, Side::kBottom}) {
    const auto [from, to] = side_ends(kPage, side);
    const double a = -6 / square((to.x - from.x) / 2);
    auto& curve = at(sides, side);
    curve = {a, curve.b - a * (from.x + to.x), curve.c + a * from.x * to.x};
  }
  return sides;
}

TEST(BackgroundModel, RanksAreThoseOfASortedWindow) {
  const Image image = random_image({40, 3, 24, 4});
  for (int x = 3; x <= 36; ++x) {
    std::vector<int> samples;
    for (int i = 0; i < 21; ++i) samples.push_back(image.pixel(x - 3 + i % 7, i / 7)[2]);
    std::ranges::sort(samples);
    const WindowLevels levels = window_percentile_stats(image, x, 1)[2];
    EXPECT_EQ(std::tie(levels.low, levels.median, levels.high),
              std::tie(samples[5], samples[9], samples[15]));
  }
}

TEST(BackgroundModel, AcceptsStreaksButNotPaper) {
  cv::Mat desk(100, 100, CV_8UC1, cv::Scalar(200));
  add_noise(desk, 8);
  desk.col(50) = 0;
  desk.col(52) = 255;
  desk.colRange(70, 100) = 200;
  const Image image = to_image(desk);
  const BackgroundModel model = sample_corner_background_stats(image, {20, 50}, Side::kLeft);
  EXPECT_NEAR(model[2].median, 200, 4);
  EXPECT_TRUE(is_background_neighbourhood(image, 51, 50, model, {.error_limit = 20}));
  EXPECT_FALSE(is_background_neighbourhood(image, 51, 50, {}, {.error_limit = 500}));

  // Paper as bright as the desk gives itself away by being smooth.
  EXPECT_TRUE(is_background_neighbourhood(image, 80, 50, model, {255, 30}));
  EXPECT_FALSE(is_background_neighbourhood(image, 80, 50, model, {150, 30}));
  const Image mask = make_image(image.format(), kWhite);
  EXPECT_TRUE(is_background_neighbourhood(image, 80, 50, model, {150, 30, mask}));
}

TEST(TargetRectangle, IsSquareCorneredAndTakesANearAspect) {
  for (bool deskew : {true, false}) {
    for (double aspect : {-1.0, 0.7, 0.2}) {
      TargetRectangle target;
      determine_rectangularized_tetragon({deskew, aspect}, kPage, centre_of(kPage),
                                         *intersection(kPage), target);
      const tetragon_type& box = target.target_tetragon;
      EXPECT_NEAR(determine_rect_90_error(box), 0, 1e-4);
      EXPECT_NEAR(length_of(centre_of(box), centre_of(kPage)), 0, 1e-6);
      EXPECT_NEAR(mean_height(box) / mean_width(box), aspect == 0.7 ? 0.7 : 0.626, 0.002);
    }
  }
  EXPECT_FALSE(intersection({{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(PageWarp, UndoesThePerspectiveOfAPhotograph) {
  cv::Mat flat(120, 200, CV_8UC3, cv::Scalar(200, 210, 220));
  cv::circle(flat, {60, 50}, 30, {10, 90, 40}, cv::FILLED);
  cv::blur(flat, flat, {7, 7});
  Image image =
      to_image(photograph(flat, {300, 200}, {{{40, 25}, {260, 35}, {30, 180}, {275, 170}}}).image);
  ASSERT_OK(rectangularize_image_projective(image, {200, 120, {1, 2, 3}, true},
                                            *determine_HT_transform(kPage, kTarget), image));
  const cv::Rect inner(2, 2, 196, 116);
  EXPECT_LT(cv::norm(to_mat(image)(inner), flat(inner), cv::NORM_INF), 12);
  EXPECT_EQ(to_mat(image).at<cv::Vec3b>(150, 250), cv::Vec3b(3, 2, 1));
}

// Every pixel of the result: sampled where it has a source, else the fill, whose fourth byte is
// white unless the fill is gray.
TEST(PageWarp, FillsWhatHasNoSourceAndSamplesTheRest) {
  const Homography shift = {{{1, 0, -10.3}, {0, 1, -7.6}, {0, 0, 1}}};
  for (const int channels : {1, 3, 4}) {
    for (const Rgb fill : {Rgb{3, 2, 1}, Rgb::gray(9)}) {
      const Image source = random_image({40, 30, channels == 1 ? 8 : 24, channels}, channels);
      Image flat;
      ASSERT_OK(
          rectangularize_image_projective(source, {36, 28, fill, false, {5, 3}}, shift, flat));
      ASSERT_EQ(flat.bounds(), (Rect{0, 0, 40, 30}));
      const bool one_level = channels == 1 || fill == Rgb::gray(fill.blue);
      const uint8_t blank[4] = {fill.blue, one_level ? fill.blue : fill.green,
                                one_level ? fill.blue : fill.red, one_level ? fill.blue : kWhite};
      for (int y = 0; y < flat.height(); ++y) {
        for (int x = 0; x < flat.width(); ++x) {
          const double sx = x - 10.3;
          const double sy = y - 7.6;
          const bool sampled = x < 36 && y < 28 && sx > -1 && sy > -1;
          for (int c = 0; c < channels; ++c) {
            const int byte = flat.pixel(x, y)[c];
            if (!sampled || c == 3) {
              ASSERT_EQ(byte, blank[c]) << x << "," << y << " channel " << c;
              continue;
            }
            const int gx = static_cast<int>(sx);
            const int gy = static_cast<int>(sy);
            const double fx = sx - gx;
            const double fy = sy - gy;
            const auto at = [&](int dx, int dy) { return source.pixel(gx + dx, gy + dy)[c]; };
            const double level = at(0, 0) * (1 - fx) * (1 - fy) + at(1, 0) * fx * (1 - fy) +
                                 at(0, 1) * (1 - fx) * fy + at(1, 1) * fx * fy;
            ASSERT_NEAR(byte, std::clamp(static_cast<int>(level + 0.5), 0, 255), 1)
                << x << "," << y << " channel " << c;
          }
        }
      }
    }
  }
}

TEST(PageWarp, StraightensSaggingSidesAndAgreesWithThePointMaps) {
  const tetragon_sides_type sides = sagging_sides();
  const double_point_type dot = {150, 60};
  cv::Mat photo(200, 300, CV_8UC1, cv::Scalar(0));
  photo(cv::Rect(149, 59, 3, 3)) = 255;
  const Image source = to_image(photo);
  rect_param_typeB rect{{kTarget}};
  rect.homography = *determine_HT_transform(kPage, kTarget);

  for (bool projective : {true, false}) {
    Image flat;
    ASSERT_OK(projective
                  ? rectangularize_image_curvature(source, {200, 120}, sides, kPage, rect, flat)
                  : rectangularize_image_sides(source, {200, 120}, sides, kTarget, flat));
    edges_struct edges;
    edges.points.top = {{150, side_at(sides.top, 150)}};
    edges.extra_edges = {{dot.x, dot.y}};
    ASSERT_OK(rectangularize_edges({true, projective, sides, kPage, kTarget}, edges));
    EXPECT_NEAR(edges.points.top[0].y, 0, 1e-6);
    const cv::Moments mass = cv::moments(to_mat(flat));
    EXPECT_NEAR(mass.m10 / mass.m00, edges.extra_edges[0].x, 0.7);
    EXPECT_NEAR(mass.m01 / mass.m00, edges.extra_edges[0].y, 0.7);
  }
}

TEST(SourceMapping, LeadsFromATurnedPageBackToThePhotograph) {
  page_detect_result_type result{.rect_dev_corrected = true};
  result.sides = sagging_sides();
  result.tetragon_lms = kPage;
  for (int turns = 0; turns < 4; ++turns) {
    result.tetragon_lms_current =
        map_corners(kTarget, [&](auto p) { return rotate_point(200, 120, turns * 90, p); });
    org_transform_type transform{.offset_x = 1000};
    ASSERT_OK(determine_org_coordinate_transform(
        result, true, turns % 2 ? ImageFormat{120, 200} : ImageFormat{200, 120}, {300, 200}, turns,
        transform));
    double_point_type point = rotate_point(200, 120, turns * 90, double_point_type{70, 0});
    ASSERT_OK(map_point_to_original_image(transform, point));
    EXPECT_NEAR(point.x, 1115, 15);
    EXPECT_NEAR(point.y, side_at(result.sides.top, point.x - 1000), 0.5);
    EXPECT_EQ(rotate_direction_code(transform, 4), turns == 0 ? 4 : turns);
  }
}

}  // namespace
}  // namespace eqpx
