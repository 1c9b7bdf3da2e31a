/*
 * Runs drawn pages through the engine and checks what it makes of them: black and white output,
 * upright turning, ruled lines and handwriting. The right answer is known from the drawing, or
 * comes from the engine's own output for an easier version of the same page. Comparing with that
 * output keeps the details of binarization out of the later tests.
 */
#include <gmock/gmock.h>

#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

const std::string kBinarize = kFlatOperations + "_DoBinarization_";

TEST(Binarization, GivesBlackTextOnWhiteAtBothEndsOfFadingPaper) {
  cv::Mat text;
  cv::cvtColor(render_prose_page({1200, 600}), text, cv::COLOR_BGR2GRAY);
  cv::Mat page(text.size(), CV_8UC1);
  // The paper fades from 230 at the left to 121 at the right. Full ink is 70 levels darker than
  // the paper around it, so ink at the left is about 160, lighter than bare paper at the right. No
  // single threshold for the page can part the two.
  for (int x = 0; x < page.cols; ++x) page.col(x) = 230 - 110 * x / page.cols;
  page -= (255 - text) * (70 / 255.0);
  cv::Mat near_text;
  // Two rounds widen the text by two pixels, the band in which black output is still accepted.
  cv::dilate(text < 255, near_text, cv::Mat(), {-1, -1}, 2);

  for (const std::string token : {"_DoBinarization_", "_DoEnhancedBinarization_"}) {
    const Processed result = process(kFlatOperations + token, host_image(page));
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.front.bits, 1);
    const cv::Mat output = result.front.mat();
    EXPECT_EQ(cv::countNonZero(~near_text & ~output), 0) << token;
    EXPECT_LT(cv::countNonZero((text == 0) & output), cv::countNonZero(text == 0) / 50) << token;
  }
}

TEST(Binarization, RefusesAStepOfZeroAndThenWorksAgain) {
  const HostImage page = host_image(blank_page({300, 200}));
  EXPECT_EQ(process(kBinarize + setting("CBinarize.Step_3.Int=0"), page).status, -9);
  // The good run after the refused one shows that the bad setting does not stay behind.
  EXPECT_EQ(process(kBinarize, page).status, 0);
}

TEST(Orientation, TurnsLatinAndCyrillicPagesUpright) {
  const Lines russian(8, "Съешь же ещё этих мягких французских булок");
  for (const cv::Mat& upright :
       {render_prose_page({1200, 700}),
        render_text_page(russian, {1400, 800}, {.face = Face::kCyrillic})}) {
    const cv::Mat expected = process(kBinarize, host_image(upright)).front.mat();
    cv::Mat page = upright;
    // Turn 0 is the page already upright, which must not be turned at all.
    for (int turns = 0; turns < 4; ++turns) {
      const cv::Mat output =
          process(kBinarize + "_Do90DegreeRotation_4", host_image(page)).front.mat();
      ASSERT_EQ(output.size(), expected.size()) << turns;
      EXPECT_LT(cv::countNonZero(output != expected), cv::countNonZero(~expected) / 10) << turns;
      cv::Mat turned;
      cv::rotate(page, turned, cv::ROTATE_90_CLOCKWISE);
      page = turned;
    }
  }
}

TEST(GraphicLines, ATablesRulesAreReportedAndErased) {
  cv::Mat page = blank_page({900, 600});
  for (int i = 0; i < 9; ++i) draw_text(page, "Item 47", {90 + 250 * (i % 3), 140 + 150 * (i / 3)});
  const cv::Mat text_alone = process(kBinarize, host_image(page)).front.mat();
  // Four horizontal and four vertical rules make the 8 expected in the report. Both directions end
  // at pixel 502 down the page, as 50 + 150 x 3 + 3 = 50 + 453 = 503.
  for (int i = 0; i < 4; ++i) {
    page(cv::Rect(50, 50 + 150 * i, 753, 3)) = cv::Scalar::all(0);
    page(cv::Rect(50 + 250 * i, 50, 3, 453)) = cv::Scalar::all(0);
  }
  const Processed result =
      process(kBinarize + "_DoFindGraphicLines__DoRemoveGraphicLines_", host_image(page));
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.report().number("Front Side/Graphic Lines/Num"), 8);
  EXPECT_EQ(cv::countNonZero(result.front.mat() != text_alone), 0);
}

TEST(PrintKind, OnlyTheHandwritingIsReportedAsHandPrint) {
  cv::Mat page = blank_page({1500, 600});
  draw_text(page, "Please sign below and return this form today", {60, 100});
  draw_text(page, "Keep the second copy for your records", {60, 180}, {.face = Face::kSans});
  const cv::Rect written =
      draw_text(page, "thanks very much", {100, 450}, {.face = Face::kHand, .size = 110});
  const Report report = process(kBinarize + "_DoFindTextHP_", host_image(page)).report();
  // The list must hold one entry, so a printed line reported beside the handwriting fails too.
  EXPECT_THAT(report.of_lines("Type"), testing::ElementsAre("HP"));
  EXPECT_NEAR(report.number("Front Side/Text Lines/Lines/0/TLy"), written.y, 5);
}

}  // namespace
}  // namespace test_support
