/*
 * Draws a dark word, a light word and a dark blot on mid gray and checks which of them the
 * detector copies to its two bitonal outputs. In the fixture, search adds the blot, makes both
 * outputs white and runs the detector; ink then counts the black pixels in part of an output,
 * where text of either polarity is drawn in black.
 */
#include "engine/text/lines/guided_detection.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "engine/records/settings/zone_settings.h"
#include "tests/engine/support/images.h"
#include "tests/support/text_renderer.h"

namespace eqpx {
namespace {

using namespace test_support;

// Dark and light words and a dark blot, on mid gray at 200 dpi.
class GuidedDetection : public testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(CFindText_LoadSettings(nullptr, {}, settings_)); }

  void search(const zone_extract_settings_type* zones = nullptr) {
    cv::circle(page_, {440, 60}, 20, cv::Scalar(20), cv::FILLED);
    const Image page = to_image(page_, 200);
    dark_ = make_image(page.format().as_bitonal(), kWhite);
    light_ = image_create_copy(dark_);
    ASSERT_OK(find_text_lines_in_band(zones, dark_, light_, false, page, settings_));
  }

  static int ink(const Image& image, cv::Rect area) {
    return cv::countNonZero(~to_mat(image)(area));
  }

  cv::Mat page_{300, 500, CV_8UC1, cv::Scalar(128)};
  // Members are initialised in the order they are declared, so page_ must stand above the words
  // that are drawn on it.
  const cv::Rect dark_word_ = draw_text(page_, "Harbour", {30, 70}, {.ink = cv::Scalar::all(20)});
  const cv::Rect light_word_ =
      draw_text(page_, "Garden", {230, 230}, {.ink = cv::Scalar::all(240)});
  find_text_settings_type settings_;
  Image dark_;
  Image light_;
};

TEST_F(GuidedDetection, KeepsTheTextOfEachPolarityAndNothingElse) {
  search();
  // The limit of 70 lies between the ink at 20 and the gray at 128, so this counts the solid part
  // of the strokes; the output must hold more than that.
  EXPECT_GT(ink(dark_, dark_word_), cv::countNonZero(page_(dark_word_) < 70));
  EXPECT_GT(ink(light_, light_word_), cv::countNonZero(page_(light_word_) > 190));
  EXPECT_EQ(ink(dark_, {410, 30, 60, 60}), 0);
}

TEST_F(GuidedDetection, SearchesOnlyTheZonesAndDrawsInPagePixels) {
  zone_extract_settings_type zones{};
  zone_settings_type& zone = zones.zones.emplace_back();
  zone.invert = true;
  zone.max_box = {4000, 6000, 9000, 8500};
  zone.lines.emplace_back().height = 1100;
  search(&zones);
  // The word's box on the page is used as it stands, so output drawn relative to the zone would
  // miss it.
  EXPECT_GT(ink(light_, light_word_), cv::countNonZero(page_(light_word_) > 190));
  EXPECT_EQ(ink(dark_, {0, 0, 500, 300}), 0);
}

}  // namespace
}  // namespace eqpx
