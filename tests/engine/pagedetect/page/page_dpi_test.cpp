/*
 * Checks the estimate of a page's resolution and the character measurement that feeds it. The
 * first test hands estimate_page_dpi made-up character sizes; the others render text and let
 * measure_char_size find the characters between given corners. That measurement needs the limits
 * from CAOrient_LoadSettings, so both of those tests load them first.
 */
#include "engine/pagedetect/page/page_dpi.h"

#include <gtest/gtest.h>

#include "tests/engine/support/images.h"
#include "tests/support/documents.h"

namespace eqpx::pagedetect {
namespace {

TEST(PageDpi, ProportionsAndCharactersChooseTheFormat) {
  const struct {
    const char* name;
    PageShape page;
    int char_height;
    int dpi;
  } cases[] = {
      {"letter", {1700, 2200}, 24, 200},
      {"A5", {1166, 1654}, 22, 200},
      {"A3", {2338, 3308}, 22, 200},
      {"a card with the proportions of a tabloid", {1000, 645}, 30, 300},
      {"legal", {1700, 2800}, 22, 200},
      {"personal cheque", {1200, 550, true}, 22, 200},
      {"a cheque is never a letter", {2200, 1700, true}, 24, 225},
      {"till receipt", {675, 2500}, 30, 300},
      {"no format", {2000, 2000}, 32, 300},
      {"huge characters", {4000, 4000}, 90, 600},
  };
  for (const auto& c : cases) {
    const CharSize characters = {{c.char_height * 2 / 3, 60}, {c.char_height, 60}};
    // Letter paper is 8.5 by 11 inches, so 1700 by 2200 pixels mean 200 dpi. The card has the
    // proportions of 17 by 11 inches, but that would mean about 59 dpi, too low for characters 30
    // pixels high, so 300 is expected.
    EXPECT_EQ(estimate_page_dpi(c.page, characters, 72), c.dpi) << c.name;
  }
}

TEST(PageDpi, CharactersAreMeasuredAtAnyDepth) {
  orientation_settings_type limits;
  ASSERT_OK(CAOrient_LoadSettings(nullptr, Bag::kDefaults, limits));
  const cv::Mat page = test_support::render_text_page(
      test_support::Lines(12, "SHEEP DUSK PUSH BEDS"), {900, 900}, {test_support::Face::kSans, 44});
  cv::Mat gray;
  cv::extractChannel(page, gray, 0);
  // The same text in colour and in one-bit pixels has to give about the same height.
  for (const Image& image : {test_support::to_image(page), test_support::to_bitonal(gray)}) {
    CharSize size;
    ASSERT_OK(measure_char_size(image, corners_of(image.bounds()), limits, size));
    EXPECT_NEAR(size.height.pixels, 31, 3);
    EXPECT_TRUE(size.is_upright());
  }
}

TEST(PageDpi, APageInAPhotographMeasuresAsThePageAlone) {
  orientation_settings_type limits;
  ASSERT_OK(CAOrient_LoadSettings(nullptr, Bag::kDefaults, limits));
  const cv::Mat page = test_support::render_text_page(
      test_support::Lines(12, "SHEEP DUSK PUSH BEDS"), {900, 900}, {test_support::Face::kSans, 44});
  cv::Mat photograph(1300, 1200, CV_8UC3, cv::Scalar(40, 60, 50));
  const Rect placed = {170, 230, 170 + 899, 230 + 899};
  page.copyTo(photograph(cv::Rect(placed.left, placed.top, 900, 900)));
  const Image alone = test_support::to_image(page);
  const Image within = test_support::to_image(photograph);
  CharSize expected, found;
  ASSERT_OK(measure_char_size(alone, corners_of(alone.bounds()), limits, expected));
  ASSERT_OK(measure_char_size(within, corners_of(placed), limits, found));
  // Without this, two measurements that found no characters would agree below and prove nothing.
  EXPECT_GT(expected.height.count, 0);
  EXPECT_EQ(
      std::tie(found.width.pixels, found.width.count, found.height.pixels, found.height.count),
      std::tie(expected.width.pixels, expected.width.count, expected.height.pixels,
               expected.height.count));
}

}  // namespace
}  // namespace eqpx::pagedetect
