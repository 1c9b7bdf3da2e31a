/*
 * Checks how the background level is estimated from the corners of a scan, and how the allowed
 * error sum depends on brightness. Scenes are flat areas with one differing corner, or colour and
 * noise that offer no usable corner.
 */
#include "engine/pagedetect/background/page_background.h"

#include "engine/pagedetect/background/error_limit.h"
#include "tests/engine/pagedetect/default_settings.h"

namespace eqpx {
namespace {

int background_level(const cv::Mat& scene) {
  const Image image = test_support::to_image(scene, 200);
  return estimate_background(image, default_settings(image))[0].median;
}

// Three corners show 30 and outvote the bright one, which is even over a large area.
TEST(PageBackground, ACornerOnThePageIsOutvoted) {
  cv::Mat scene(800, 800, CV_8UC1, 30);
  scene(cv::Rect(0, 0, 500, 500)) = 220;
  EXPECT_EQ(background_level(scene), 30);
}

// Here the single corner wins: its dark patch is just 40 pixels wide, and the 220 next to it is
// taken for the page.
TEST(PageBackground, WhatShowsUpInsideTheOddCornerIsThePage) {
  cv::Mat scene(800, 800, CV_8UC1, 220);
  scene(cv::Rect(0, 0, 40, 40)) = 30;
  EXPECT_EQ(background_level(scene), 30);
}

TEST(PageBackground, WithoutAnEvenGrayCornerAModelIsAssumed) {
  EXPECT_EQ(background_level(cv::Mat(100, 100, CV_8UC3, {200, 100, 50})), kBlack);
  const Image noise = test_support::random_image({100, 100, 8, 1, 200, 200});
  page_detect_settings_type settings = default_settings(noise);
  EXPECT_EQ(estimate_background(noise, settings)[0].low_min, kWhite);
  // With fixed bounds 10 and 50, the median limit is their middle, 30, and the spread is the 20
  // from there to either bound.
  settings.bkg_thresholds = {60, Rgb::gray(10), Rgb::gray(50)};
  const bkg_stats_type fixed = estimate_background(noise, settings)[2];
  EXPECT_EQ(std::tuple(fixed.low_min, fixed.median_max, fixed.high_max, fixed.spread_min),
            std::tuple(10, 30, 50, 20));
}

TEST(PageBackground, TheErrorLimitFollowsTheBrightness) {
  page_detect_settings_type settings = default_settings(make_image({30, 30, 8, 1, 200, 200}));
  BackgroundModel model;
  model[0].median = 127;
  EXPECT_EQ(bkg_error_sum_limit(kUndecidedBrightness, model, 8, settings), 96);
  EXPECT_EQ(bkg_error_sum_limit(200, model, 8, settings), 56);
  // With prorating on, the median of 127 lowers the limit from 96 to 77.
  settings.prorate_error_sum_thr_bkg_brightness = true;
  EXPECT_EQ(bkg_error_sum_limit(kUndecidedBrightness, model, 8, settings), 96 - 19);
}

}  // namespace
}  // namespace eqpx
