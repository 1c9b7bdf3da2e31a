/*
 * Checks the conversion of gray and color pages to black and white on synthetic pages whose true
 * text is known. The fixture renders one page of prose, and the tests print it on papers of
 * varying brightness, speckle or color. They then count the text that came out white and the ink
 * that appeared away from it. run() also fills the shared levels record, so a test that reads
 * levels sees those of the latest run. Some tests call the converter, its full pass or the dot
 * matrix detector directly.
 */
#include "engine/binarize/binarize.h"

#include <gmock/gmock.h>

#include <opencv2/imgproc.hpp>

#include "engine/binarize/contrast.h"
#include "engine/binarize/dot_matrix.h"
#include "engine/binarize/full_pass.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"

namespace eqpx::binarization {
namespace {

using namespace test_support;

const cv::Size kPageSize(1200, 800);

class Binarize : public testing::Test {
 protected:
  // The rendered page serves twice: as the ink laid on other papers and as the truth that the
  // output is measured against.
  Binarize() {
    EXPECT_EQ(load_binarizer_settings(nullptr, Bag{}, settings), Status::kOk);
    cv::cvtColor(render_prose_page(kPageSize, {.face = Face::kSans}), text, cv::COLOR_BGR2GRAY);
  }

  // The page's text, `contrast` levels darker than `paper`.
  cv::Mat printed_on(const cv::Mat& paper, int contrast) const {
    // The darkening follows the ink's coverage: at a contrast of 130 a black pixel loses 130
    // levels and a half covered one of 128 about 65, which keeps the soft outlines.
    return paper - (255 - text) * (contrast / 255.0);
  }

  // The specks are 35 levels darker than the paper and the text 130, so a contrast level between
  // the two can part them. The fixed seed gives the same page on each call.
  cv::Mat speckled_page() const {
    cv::Mat paper(kPageSize, CV_8UC1, cv::Scalar(200));
    cv::RNG random(1);
    for (int i = 0; i < 12000; ++i) {
      paper(cv::Rect(random.uniform(0, paper.cols - 2), random.uniform(0, paper.rows - 2), 2, 2)) =
          165;
    }
    return printed_on(paper, 130);
  }

  cv::Mat run(const cv::Mat& page, const BinarizeHints& hints = {}) {
    const Image input = to_image(page);
    Image output;
    // Each run gets a fresh copy, so whatever the call does to its settings cannot reach the next
    // run.
    BinarizerSettings copy = settings;
    EXPECT_EQ(binarize_image(input, corners_of(input.bounds()), copy, output, hints, &levels),
              Status::kOk);
    EXPECT_EQ(output.format(), input.format().as_bitonal());
    return to_mat(output);
  }

  // Both disregard the pixels on the outlines of the text.
  int lost_text(const cv::Mat& output) const {
    // Eroding the mask with the default 3 x 3 element drops its outermost pixels, and what remains
    // counts as lost where the output is white.
    cv::Mat core;
    cv::erode(text < 128, core, cv::Mat());
    return cv::countNonZero(core & output);
  }
  int stray_ink(const cv::Mat& output) const {
    // Any pixel darker than white counts as text here, and two dilations add a margin of two
    // pixels, so soft outlines are not taken for stray ink.
    cv::Mat near_text;
    cv::dilate(text < 255, near_text, cv::Mat(), {-1, -1}, 2);
    return cv::countNonZero(~near_text & ~output);
  }

  BinarizerSettings settings;
  binarize_result_type levels;
  cv::Mat text;
};

TEST_F(Binarize, ContrastArithmeticMatchesWorkedValues) {
  // The sum falls as the sensitivity rises, from 4095 at 0 down to 0 at 255.
  EXPECT_EQ(edge_sum_threshold(edge_sensitivity(128)), 1699u);
  for (auto [sensitivity, sum] :
       {std::pair(0, 4095u), {20, 900u}, {21, 897u}, {50, 803u}, {129, 546u}, {255, 0u}}) {
    EXPECT_EQ(edge_sum_threshold(sensitivity), sum);
  }
  // A page of one brightness has no edges to measure, so the levels reported are those the
  // converter falls back on.
  run(cv::Mat(kPageSize, CV_8UC1, cv::Scalar(220)));
  EXPECT_EQ(levels.gray_edge, 16);
  EXPECT_EQ(levels.threshold, 113);  // Nothing tells the levels apart: the middle of 25 to 200.
}

TEST_F(Binarize, KeepsTextOnFadingPaperAtEveryDepthAndEnhancement) {
  cv::Mat paper(kPageSize, CV_8UC1);
  // The paper falls from 230 at the left to 121 at the right, so the text, 70 levels darker, is
  // about 160 at the left. That is brighter than the paper at the right, and no single brightness
  // threshold can serve the whole page.
  for (int x = 0; x < paper.cols; ++x) paper.col(x) = 230 - 110 * x / paper.cols;
  const cv::Mat gray = printed_on(paper, 70);
  cv::Mat color;
  cv::cvtColor(gray, color, cv::COLOR_GRAY2BGR);
  for (int enhancement : {0, 1}) {
    settings.binarize.enhancement_level = enhancement;
    const cv::Mat output = run(gray);
    EXPECT_EQ(stray_ink(output), 0) << enhancement;
    EXPECT_LT(lost_text(output), cv::countNonZero(text < 128) / 100) << enhancement;
    // The color page has three equal channels and must give the same pixels as the gray one.
    EXPECT_TRUE(same_pixels(run(color), output));
  }
}

TEST_F(Binarize, FillsSolidAreasByTheBrightnessThreshold) {
  cv::Mat page = printed_on(cv::Mat(kPageSize, CV_8UC1, cv::Scalar(220)), 170);
  const cv::Rect block(400, 300, 200, 200);
  // Inside the block there are no edges, so only the brightness threshold can decide its pixels.
  page(block) = 50;
  EXPECT_EQ(cv::countNonZero(run(page)(block)), 0);

  settings.binarize.brightness_threshold = 30;
  // The block's 50 now lies above the given threshold of 30, so its middle turns white.
  EXPECT_EQ(run(page).at<uint8_t>(400, 500), 255);
  EXPECT_EQ(levels.threshold, 30);
}

TEST_F(Binarize, RaisesTheContrastAboveSpecksWithoutLosingText) {
  const cv::Mat page = speckled_page();
  settings.binarize.gray.edge_threshold = 13;
  // With both limits out of reach the level stays at the given 13, and this run yields the stray
  // ink to compare with.
  settings.binarize.small_speck_thr = settings.binarize.large_speck_thr = INT_MAX;
  const int specks = stray_ink(run(page));
  EXPECT_EQ(levels.gray_edge, 13);

  // The same page and starting level, but now the specks exceed the limit: the level must rise,
  // yet stay low enough to keep all the text.
  settings.binarize.small_speck_thr = 200;
  for (bool by_networks : {false, true}) {
    settings.binarize.text_by_auto_orientation = by_networks;
    const cv::Mat output = run(page);
    EXPECT_GT(levels.gray_edge, 13);
    EXPECT_LT(levels.gray_edge, settings.binarize.gray.max_allowed_contrast);
    EXPECT_LT(stray_ink(output), specks / 10);
    EXPECT_EQ(lost_text(output), 0);
  }
}

TEST_F(Binarize, TheSpeckRefinementLeavesACleanPageAlone) {
  cv::Mat paper(kPageSize, CV_8UC1);
  for (int x = 0; x < paper.cols; ++x) paper.col(x) = 230 - 110 * x / paper.cols;
  const cv::Mat page = printed_on(paper, 70);
  settings.binarize.do_adv_clarity = false;
  // The run without the refinement is the reference for both the pixels and the level.
  const cv::Mat plain = run(page);
  const int plain_level = levels.gray_edge;
  settings.binarize.do_adv_clarity = true;
  EXPECT_TRUE(same_pixels(run(page), plain));
  EXPECT_EQ(levels.gray_edge, plain_level);

  // A given level is a contrast level, and comes back as it was given.
  settings.binarize.gray.edge_threshold = 13;
  run(page);
  EXPECT_EQ(levels.gray_edge, 13);
}

TEST_F(Binarize, AScannerMaskHidesOnlyTheBackgroundFromTheSpeckCensus) {
  cv::Mat background(kPageSize, CV_8UC1, cv::Scalar(0));
  // The mask marks 8 of 800 rows, about one percent of the page. The specks in the other rows must
  // still count and lift the level above 13.
  background.rowRange(0, 8) = 255;
  const Image mask = to_bitonal(background);
  settings.binarize.avoid_scanner_bkg = true;
  settings.binarize.text_by_auto_orientation = false;
  settings.binarize.gray.edge_threshold = 13;
  run(speckled_page(), {.scanner_mask = mask});
  EXPECT_GT(levels.gray_edge, 13);
}

TEST_F(Binarize, ColorAnalysisFindsPrintOfThePapersBrightness) {
  // In blue, green, red order the ink differs from the paper by +95, 0 and -76. With the usual
  // gray weights that comes to about 163 against 175, so little contrast is left in gray. Only in
  // red is the ink darker than the paper, which is why a red level is expected and no blue one.
  cv::Mat page(kPageSize, CV_8UC3, cv::Scalar(160, 160, 210));
  page.setTo(cv::Scalar(255, 160, 134), text < 128);
  const int ink = cv::countNonZero(text < 128);
  EXPECT_GT(lost_text(run(page)), ink / 4);

  // Loading again replaces the settings that the fixture loaded without color analysis.
  ASSERT_OK(load_binarizer_settings(nullptr, Bag{}, settings, {.analyze_color = true}));
  EXPECT_LT(lost_text(run(page)), ink / 100);
  EXPECT_TRUE(is_given(levels.red_edge));
  EXPECT_FALSE(is_given(levels.blue_edge));
}

TEST_F(Binarize, CutsABarcodeAtItsOwnLevel) {
  cv::Mat page(kPageSize, CV_8UC1, cv::Scalar(240));
  for (int x = 200; x < 600; x += 40) page(cv::Rect(x, 300, 20, 200)) = 210;
  // Bars of 210 and paper of 240 both lie above 100, so without the barcode hint a bar comes out
  // white. With it the cut falls halfway between them, at 225.
  settings.binarize.brightness_threshold = 100;
  const barcode_type barcode{.corners = upright_tetragon(200, 300, 599, 499)};
  EXPECT_EQ(run(page).at<uint8_t>(400, 210), 255);
  EXPECT_TRUE(same_pixels(run(page, {.barcodes = {&barcode, 1}}), page > 225));
}

TEST_F(Binarize, PicturesGetAThresholdOfTheirOwn) {
  cv::Mat page(kPageSize, CV_8UC1, cv::Scalar(230));
  cv::Mat pictures(kPageSize, CV_8UC1, cv::Scalar(255));
  page(cv::Rect(100, 100, 300, 600)) = 120;
  // The same gray of 120 lies on both sides: as a dark block on paper of 230, and as the light
  // ground of a picture around a block of 30. It must come out black in the first place and white
  // in the second.
  page.colRange(600, 1200) = 120;
  page(cv::Rect(700, 100, 300, 600)) = 30;
  // Black marks the picture, beginning 8 columns before the gray ground does.
  pictures.colRange(592, 1200) = 0;
  const Image input = to_image(page);
  const Image mask = to_bitonal(pictures);
  FullPass pass(settings, {corners_of(input.bounds()), mask}, levels);
  Image output;
  // The edges are marked first, and compose then builds the output from the same pass.
  ASSERT_OK(pass.mark_edges(input));
  ASSERT_OK(pass.compose(output));
  EXPECT_EQ(to_mat(output).at<uint8_t>(400, 250), 0);
  EXPECT_EQ(to_mat(output).at<uint8_t>(400, 1100), 255);
}

TEST_F(Binarize, TellsDotMatrixPrintFromSolidPrintEitherWayUp) {
  cv::Mat dots(kPageSize, CV_8UC1, cv::Scalar(255));
  for (int top = 50; top < 700; top += 60) {
    for (int left = 0; left + 24 <= dots.cols; left += 24) {
      // Three dots across and seven down, with rows at 0, 4, 9, 13, 18, 22 and 27 by integer
      // division. A character's 21 dots have 84 black pixels in a cell of 24 x 29, or 696, just
      // over 12 percent.
      for (int dot = 0; dot < 7 * 3; ++dot)
        dots(cv::Rect(left + 6 * (dot % 3), top + dot / 3 * 9 / 2, 2, 2)) = 0;
    }
  }
  dot_matrix_settings& search = settings.binarize.dot_matrix;
  // Holds search by reference, so changes made to it between calls take effect.
  const auto detects = [&](const cv::Mat& page) {
    bool found = false;
    EXPECT_EQ(detect_dot_matrix_print(to_bitonal(page), search, found), Status::kOk);
    return found;
  };
  EXPECT_FALSE(detects(dots));
  search.enable = true;
  EXPECT_TRUE(detects(dots));
  // Transposing the page turns its lines into columns.
  EXPECT_TRUE(detects(dots.t()));
  EXPECT_FALSE(detects(text));
  // The dots fill 12 percent of their lines, and a line must fill more than the least share.
  for (const auto& [least_fill, found] : {std::pair(11, true), std::pair(12, false)}) {
    search.min_fill_perc = least_fill;
    EXPECT_EQ(detects(dots), found) << least_fill;
  }
}

TEST_F(Binarize, ShortcutsForBitonalTinyAndFullyGivenInput) {
  const Image bitonal = to_bitonal(text);
  Image output;
  ASSERT_OK(binarize_image(bitonal, {}, settings, output, {}, &levels));
  EXPECT_TRUE(same_pixels(to_mat(output), to_mat(bitonal)));
  EXPECT_EQ(levels.threshold, kNotThresholded);

  // A strip only 20 pixels wide is cut plainly at 128, and the edge level reads 255.
  const cv::Mat strip = text.colRange(100, 120).clone();
  EXPECT_TRUE(same_pixels(run(strip), strip >= 128));
  EXPECT_EQ(levels.gray_edge, 255);

  // With both levels given, 130 lies between the ink at 120 and the paper at 240.
  settings.binarize.brightness_threshold = 130;
  settings.binarize.gray.edge_threshold = 50;
  settings.binarize.do_adv_clarity = settings.binarize.smooth_image = false;
  const cv::Mat manual = run(printed_on(cv::Mat(kPageSize, CV_8UC1, cv::Scalar(240)), 120));
  EXPECT_EQ(stray_ink(manual), 0);
  EXPECT_LT(lost_text(manual), cv::countNonZero(text < 128) / 100);
}

TEST_F(Binarize, SurvivesOddImagesAndOutlines) {
  // Corners far outside the image and out of order, used both as a page outline and as a barcode.
  // The third outline below is all zeros. Only the status and the output's format are checked,
  // since random pixels have no right answer.
  const tetragon_type wild{{-1e12, 5}, {40, -300}, {1e12, 1e12}, {-7, 9}};
  const barcode_type barcode{.corners = wild};
  ASSERT_OK(load_binarizer_settings(nullptr, Bag{}, settings, {1, 1, true, true, true}));
  settings.binarize.dot_matrix.enable = true;
  for (const ImageFormat format : {ImageFormat{24, 24, 8, 1, 1, 1},
                                   {301, 49, 24, 3, 300, 300},
                                   {49, 301, 24, 4, 10, 10},
                                   {270, 270, 8, 1, 3000, 3000}}) {
    for (const tetragon_type& page :
         {corners_of({0, 0, format.width - 1, format.height - 1}), wild, {}}) {
      for (int enhancement : {0, 1}) {
        settings.binarize.enhancement_level = enhancement;
        Image output;
        ASSERT_OK(binarize_image(random_image(format), page, settings, output, {{&barcode, 1}}));
        EXPECT_EQ(output.format(), format.as_bitonal());
      }
    }
  }
}

}  // namespace
}  // namespace eqpx::binarization
