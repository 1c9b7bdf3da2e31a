/*
 * Draws ruled pages and checks which ink the line finder erases, lists and spares. Most tests
 * paint on page what the finder sees and on expected what is to survive; erase_lines then
 * thresholds the page, runs the finder and counts the pixels where the outcome departs from
 * expected. A run changes neither matrix, so a test can alter a setting and run again.
 */
#include "engine/text/graphic_lines/find_graphic_lines.h"

#include <gmock/gmock.h>

#include <opencv2/imgproc.hpp>

#include "tests/engine/support/images.h"
#include "tests/support/text_renderer.h"

namespace eqpx {
namespace {

using namespace test_support;

// Every case runs on the page as it is drawn, and transposed.
class GraphicLines : public testing::TestWithParam<bool> {
 protected:
  GraphicLines() {
    EXPECT_EQ(CFindLines_LoadSettings(nullptr, Bag{}, 300, settings), Status::kOk);
    settings.remove_lines = true;
  }

  // Ink that is to go, and ink that is to stay.
  void rule(cv::Rect box) { page(box) = 0; }
  void ink(cv::Rect box) { page(box) = 0, expected(box) = 0; }

  // Returns the number of pixels that differ from what was to stay.
  int erase_lines() {
    // Transposing twice gives the page back, so the same step turns the input and brings the
    // results into page coordinates.
    const auto turned = [&](const cv::Mat& mat) { return GetParam() ? cv::Mat(mat.t()) : mat; };
    Image image = to_bitonal(turned(page));
    Image index = make_image(image.format().as_gray(), kWhite);
    EXPECT_EQ(find_graphic_lines(image, settings, list, {image, index, 4}), Status::kOk);
    const cv::Mat left = turned(to_mat(image));
    // Each pixel that the finder changed must carry the label 4 in the index image.
    EXPECT_EQ(cv::countNonZero((left != (page >= 128)) & (turned(to_mat(index)) != 4)), 0);
    return cv::countNonZero(left != (expected >= 128));
  }

  cv::Mat page{600, 900, CV_8UC1, cv::Scalar(255)};
  // A deep copy: plain assignment would share the pixels, and rule would then paint on both.
  cv::Mat expected = page.clone();
  find_lines_settings_type settings{};
  graphic_line_list_type list;
};

TEST_P(GraphicLines, ErasesATableAndSparesItsText) {
  for (int i = 0; i < 9; ++i) draw_text(page, "Item 47", {90 + 250 * (i % 3), 140 + 150 * (i / 3)});
  expected = page.clone();
  for (int i = 0; i < 4; ++i) {
    rule({50, 50 + 150 * i, 753, 3});
    rule({50 + 250 * i, 50, 3, 453});
  }
  EXPECT_EQ(erase_lines(), 0);
  ASSERT_EQ(list.lines.size(), 8u);
  const tetragon_type& first = list.lines[0].corners;
  // Corners lie on the last pixel, so 753 pixels measure 752. Transposed, the first line is one of
  // the 453-pixel uprights.
  EXPECT_EQ(first.top_right.x - first.top_left.x, GetParam() ? 452 : 752);
  EXPECT_NEAR(first.top_left.y, 50, 1);
}

TEST_P(GraphicLines, ErasesASlantedRuleWithItsFringe) {
  cv::line(page, {50, 100}, {850, 116}, 0, 2);
  rule({50, 300, 800, 2});
  rule({200, 299, 3, 1});
  rule({400, 302, 2, 1});
  EXPECT_EQ(erase_lines(), 0);
  EXPECT_EQ(list.lines.size(), 2u);
}

TEST_P(GraphicLines, StitchesAStrokeThatCrossesARule) {
  rule({50, 100, 800, 2});
  ink({300, 80, 4, 40});
  EXPECT_EQ(erase_lines(), 0);
  settings.stitch_lines = false;
  // The crossing is 4 pixels wide and 2 rows high; without stitching at least those 8 are lost.
  EXPECT_GE(erase_lines(), 4 * 2);
}

TEST_P(GraphicLines, FollowsDashesUpToAWideGap) {
  rule({300, 100, 200, 1});
  // Gaps of 10 pixels are followed on both sides. The last dash ends at 579 and the next ink
  // starts at 620, a gap of 40 that stops the line.
  for (int i = 0; i < 4; ++i) {
    rule({510 + 20 * i, 100, 10, 1});
    rule({280 - 20 * i, 100, 10, 1});
  }
  ink({620, 100, 10, 1});
  EXPECT_EQ(erase_lines(), 0);
}

TEST_P(GraphicLines, ReportsAShortLineButErasesItOnlyBetweenTwoLongOnes) {
  ink({50, 400, 60, 2});
  ink({400, 300, 200, 150});
  rule({50, 100, 300, 2});
  rule({50, 160, 300, 2});
  rule({200, 100, 2, 62});
  EXPECT_EQ(erase_lines(), 0);
  // The two long rules and the tie between them make three, so the fourth is a line that stays on
  // the page.
  EXPECT_EQ(list.lines.size(), 4u);
}

TEST_P(GraphicLines, NeedsSomeDirectionAndSurvivesOddPages) {
  ink({50, 100, 800, 2});
  settings.direction = 0;
  EXPECT_EQ(erase_lines(), 0);
  EXPECT_TRUE(list.lines.empty());

  for (int dpi : {1, 72, 3000}) {
    ASSERT_OK(CFindLines_LoadSettings(nullptr, Bag{}, dpi, settings));
    const ImageFormat format{GetParam() ? 24 : 800, GetParam() ? 800 : 24, 1, 1, dpi, dpi};
    ASSERT_OK(find_graphic_lines(make_image(format, kBlack), settings, list));
    ASSERT_OK(find_graphic_lines(random_image(format), settings, list));
  }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, GraphicLines, testing::Bool());

}  // namespace
}  // namespace eqpx
