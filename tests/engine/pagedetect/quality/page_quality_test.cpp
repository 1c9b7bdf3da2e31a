/*
 * Checks the judgement of blur, clipping and scanner background on painted pages. The judge helper
 * switches the blur check on, takes the full image as the page and returns the flags and score,
 * while single tiles are measured directly so that their counts and thresholds can be compared.
 * The background test fills a record over several calls, whose order matters because a finished
 * record is left as it is.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "engine/pagedetect/quality/blur_check.h"
#include "engine/pagedetect/quality/blur_tile.h"
#include "engine/pagedetect/quality/scanner_background.h"
#include "tests/engine/pagedetect/default_settings.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

using namespace test_support;

page_detect_result_type judge(const cv::Mat& page) {
  const Image image = to_image(page);
  page_detect_settings_type settings = default_settings(image);
  settings.do_blur_check = true;
  page_detect_result_type result;
  EXPECT_OK(check_blur_and_saturation(image, settings, corners_of(image.bounds()), result));
  return result;
}

TEST(BlurCheck, TellsSharpTextFromBlurredAndBlank) {
  cv::Mat page = render_prose_page({1200, 1500}, {}, 235);
  cv::GaussianBlur(page, page, {}, 0.7);
  const page_detect_result_type sharp = judge(page);
  cv::GaussianBlur(page, page, {}, 3);
  const page_detect_result_type blurred = judge(page);
  EXPECT_FALSE(sharp.image_blurry || sharp.image_oversaturated || sharp.image_undersaturated);
  EXPECT_TRUE(blurred.image_blurry);
  EXPECT_GT(blurred.image_blur_score, sharp.image_blur_score + 50);
  // A page with nothing on it counts as blurry too.
  EXPECT_TRUE(judge(blank_page({103, 103}, 128)).image_blurry);
}

// Dark on the left and bright on the right of column 60, with a crossing `width` pixels wide.
pagedetect::blur_tile_type measure_crossing(int width) {
  cv::Mat page(240, 120, CV_8UC1, cv::Scalar(40));
  page.colRange(60, 120) = 200;
  // A width of 1 puts a single column of 120 between 40 and 200; a width of 15 fills columns 53 to
  // 67 in steps of 10, from 50 to 190.
  for (int x = 0; x < width; ++x) page.col(60 - width / 2 + x) = 40 + 160 * (x + 1) / (width + 1);
  const Image image = to_image(page);
  return pagedetect::measure_blur_tile(image, default_settings(image), corners_of(image.bounds()));
}

TEST(BlurTile, CountsSharpStepsAndSoftRampsAgainstItsThresholds) {
  const pagedetect::blur_tile_type step = measure_crossing(1);
  EXPECT_EQ(std::tuple(step.noise_threshold, step.edge_threshold, step.flat_tolerance),
            std::tuple(16, 64, 32));
  // Brightness changes along the rows and not down the columns, so the vertical counts are zero.
  EXPECT_EQ(std::tuple(step.sharp_h, step.soft_h, step.sharp_v, step.soft_v),
            std::tuple(78, 0, 0, 0));
  EXPECT_FALSE(step.blank || step.blurry);

  const pagedetect::blur_tile_type ramp = measure_crossing(15);
  EXPECT_EQ(std::tuple(ramp.sharp_h, ramp.soft_h),
            std::tuple(0, 5 * 78));  // Centred on columns 54 to 66.
  EXPECT_TRUE(ramp.blurry);
  EXPECT_EQ(ramp.soft_percent, 100);

  const Image white = to_image(blank_page({120, 120}, 255));
  const pagedetect::blur_tile_type clipped =
      pagedetect::measure_blur_tile(white, default_settings(white), corners_of(white.bounds()));
  EXPECT_EQ(clipped.clipped, clipped.samples);
  EXPECT_TRUE(clipped.oversaturated && clipped.blank);
  EXPECT_EQ(clipped.edge_threshold, 2 * clipped.noise_threshold);
}

TEST(BlurCheck, NoticesClippingAndNoise) {
  EXPECT_TRUE(judge(blank_page({400, 400}, 255)).image_oversaturated);
  cv::Mat dim = to_gray(blank_page({400, 400}, 60));
  add_noise(dim, 40);
  EXPECT_TRUE(judge(dim).image_undersaturated);
}

TEST(BlurCheck, SurvivesZeroSettingsAndAPageBeyondTheImage) {
  const Image image = random_image({200, 150, 8, 1, 200, 200});
  page_detect_settings_type settings = default_settings(image);
  settings.do_illumination_check = true;
  // A sampling loop that took a step of zero as given would not move on. The page below also
  // reaches 300 pixels above and left of an image of 200 by 150, and both still have to end in
  // success.
  settings.blur_illum_step_x = settings.blur_illum_step_y = settings.blur_illum_edge_threshold = 0;
  page_detect_result_type result;
  EXPECT_OK(
      check_blur_and_saturation(image, settings, upright_tetragon(-300, -300, 900, 900), result));
  EXPECT_EQ(check_blur_and_saturation(make_image(image.format().as_bitonal(), 0), settings,
                                      corners_of(image.bounds()), result),
            Status::kImageParam);
}

TEST(ScannerBackground, IsTakenOnceFromTheRingAroundThePage) {
  cv::Mat scene(600, 800, CV_8UC3, cv::Scalar::all(255));
  // OpenCV stores blue first, hence the red of 100 expected below. This band lies between 10 and
  // 60 pixels from the page, with 230 inside it and 255 outside; equal minimum, median and maximum
  // mean that the ring touched neither.
  scene(cv::Rect(140, 140, 520, 320)) = cv::Scalar(20, 60, 100);
  scene(cv::Rect(190, 190, 420, 220)) = cv::Scalar::all(230);
  const Image image = to_image(scene);
  const tetragon_type page = upright_tetragon(200, 200, 600, 400);

  scanner_background_record record;
  record_scanner_background(image, page, kBackgroundRingPixels, record);
  EXPECT_EQ(record.median, (Rgb{100, 60, 20}));
  EXPECT_TRUE(record.min == record.median && record.max == record.median && record.is_black);

  record = {};
  // A page that fills the image leaves no ring, yet the record is marked done with no samples. The
  // second call, with a usable page, then changes nothing. Without the reset above, the first call
  // would find the record already done.
  record_scanner_background(image, corners_of(image.bounds()), kBackgroundRingPixels, record);
  record_scanner_background(image, page, kBackgroundRingPixels, record);
  EXPECT_TRUE(record.bkg_done);
  EXPECT_EQ(record.num_samples, 0);
}

}  // namespace
}  // namespace eqpx
