/*
 * Draws text on a plain card, or makes random pixels, and checks that field detection finds dark
 * and light text separately and accepts unusual image formats.
 */
#include "engine/api/services/field_detection.h"

#include "tests/engine/api/api_test_support.h"
#include "tests/support/text_renderer.h"

namespace eqpx {
namespace {

using namespace test_support;

using FieldDetection = ApiTest;

bool has_line_across(const text_line_list_type& list, const cv::Rect& text) {
  return std::ranges::any_of(list.lines, [&](const text_line_type& line) {
    const cv::Rect box(cv::Point2d(line.corners.top_left.x, line.corners.top_left.y),
                       cv::Point2d(line.corners.bottom_right.x, line.corners.bottom_right.y));
    // The box must cover over half the text yet stay below twice its area: for a text of 2000
    // pixels, a box of 3600 around it passes and one of 4000 fails. This keeps a box around the
    // whole card from counting as a hit.
    return (box & text).area() > text.area() / 2 && box.area() < 2 * text.area();
  });
}

TEST_F(FieldDetection, FindsFaintTextOfBothPolarities) {
  // Both inks lie just 35 levels from the background of 120, one below and one above.
  cv::Mat card(200, 560, CV_8UC1, cv::Scalar(120));
  TextStyle style{.face = Face::kSansBold, .size = 40, .ink = cv::Scalar(85)};
  const cv::Rect dark = draw_text(card, "SURNAME BAKER 2745", {30, 70}, style);
  style.ink = cv::Scalar(155);
  const cv::Rect light = draw_text(card, "NUMBER 4823 HATFE", {30, 160}, style);

  DetectedFields fields;
  ASSERT_OK(detect_fields(to_image(card, 200), fields));
  EXPECT_TRUE(has_line_across(fields.dark, dark));
  EXPECT_TRUE(has_line_across(fields.light, light));
  EXPECT_FALSE(has_line_across(fields.dark, light));
}

TEST_F(FieldDetection, RunsOnOddImages) {
  for (const ImageFormat& format : {ImageFormat{1, 1}, ImageFormat{90, 24, 1, 1, 3000, 3000},
                                    ImageFormat{40, 40, 24, 4, 50, 50}}) {
    EXPECT_EQ(EQPX_IntelligentFieldDetection(random_image(format).record()), 0);
  }
}

}  // namespace
}  // namespace eqpx
