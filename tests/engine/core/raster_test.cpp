// Bits, runs, drawing and colour levels.
#include <gmock/gmock.h>

#include <limits>

#include "engine/core/bits.h"
#include "engine/core/color_levels.h"
#include "engine/core/drawing.h"
#include "engine/core/runs.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using namespace test_support;
using testing::ElementsAre;

TEST(Bits, SpanRoutinesAgreeWithSinglePixels) {
  constexpr int kWidth = 211;
  const Image noise = random_image({kWidth, 2, 1, 1});
  cv::RNG random(3);
  for (int trial = 0; trial < 2000; ++trial) {
    Image image = image_create_copy(noise);
    const int first = random(kWidth);
    const int last = random.uniform(first, kWidth);
    const int count = last - first + 1;
    const int to = random(kWidth - count + 1);
    // The same steps are carried out on strings, in the same order: copy the span to the second
    // row, then whiten it in the first. The other way round the copy would be blank.
    Sketch wanted = to_sketch(noise);
    ASSERT_EQ(count_black(image.row(0), first, last),
              std::ranges::count(wanted[0].substr(first, count), '#'));

    copy_bit_span(image.row(0), first, image.row(1), to, count);
    bitonal_fill_row_span(image.row(0), first, last, true);
    wanted[1].replace(to, count, wanted[0], first, count);
    wanted[0].replace(first, count, count, '.');
    ASSERT_EQ(to_sketch(image), wanted);
    // With no black pixel left the search returns the width; find gives npos, which min brings
    // down to it.
    ASSERT_EQ(find_pixel(image.row(0), first, kWidth, false),
              std::min<size_t>(wanted[0].find('#', first), kWidth));
  }
}

TEST(Runs, RebuildTheImageTheyCameFrom) {
  for (int width : {1, 7, 64, 333}) {
    const Image image = random_image({width, 9, 1, 1});
    run_list_type black, white;
    ASSERT_OK(bitonal_find_regions(image, black));
    ASSERT_OK(bitonal_find_regions(image, white, RunColor::kWhite));
    // Starts from other noise, so a pixel in neither list would keep a chance value.
    Image rebuilt = random_image(image.format(), 2);
    bitonal_clear_runs(rebuilt, black.runs);
    bitonal_set_runs(rebuilt, white.runs);
    EXPECT_EQ(to_sketch(rebuilt), to_sketch(image));
  }
}

TEST(Runs, StartInsideARectangleButMayLeaveIt) {
  const Image image = from_sketch({"######", "##.###", "######"});
  run_list_type list;
  ASSERT_OK(bitonal_find_regions_in_rect(image, {1, 1, 3, 1}, list));
  // The run over columns 0 and 1 is cut at the rectangle's left edge, while the one from 3 goes on
  // to 5, past its right edge.
  EXPECT_THAT(list.runs, ElementsAre(run_type{1, 1, 1}, run_type{1, 3, 5}));
  // The runs of row y are those from entry y up to, but not including, entry y + 1, so rows 0 and
  // 2 have none.
  EXPECT_THAT(list.row_first, ElementsAre(0, 0, 2, 2));
  EXPECT_EQ(bitonal_find_regions_in_rect(image, {-5, 0, -1, 2}, list), Status::kImageProcessing);
  EXPECT_EQ(bitonal_find_regions(make_image({8, 8}), list), Status::kImageParam);
  EXPECT_EQ(bitonal_find_regions(make_image({32768, 1, 1, 1}), list), Status::kImageParam);
}

TEST(Runs, ArePaintedAtASlantAboutTheirBottomRow) {
  Image image = make_image({4, 3, 1, 1}, kWhite);
  const run_type stem[] = {{0, 2, 3}, {1, 2, 3}, {2, 2, 3}};
  EXPECT_EQ(run_list_extent(image, stem, 90, {1, 0}), (Interval{1, 3}));
  // The rows shift by 1, 0 and -1. The top run would cover columns 3 and 4 and loses the one
  // outside the image.
  EXPECT_EQ(to_sketch(image), (Sketch{"...#", "..##", ".##."}));
}

TEST(Drawing, ClipsLinesDiscsAndOutlines) {
  Image image = make_image({13, 5, 1, 1}, kWhite);
  NoiseSource random;
  image_draw_line(image, Axis::kHorizontal, {0, 0}, 5, 7, {.dotted = true});
  // Five pixels wide about column 1, so one column is lost on the left, and two rows below the
  // image.
  image_fill_circle(image, {1, 4}, 5, {}, {}, random);
  // The right edge would be at column 20, outside the image, so the outline stays open there.
  image_draw_rectangle(image, {8, 2, 20, 4}, 0, {});
  EXPECT_EQ(to_sketch(image), (Sketch{"#...####...#.",  //
                                      ".............",  //
                                      ".#......#####",  //
                                      "####....#....",  //
                                      "####....#####"}));
}

TEST(Drawing, StoresColoursBlueFirstAndKeepsNoiseInBounds) {
  Image image = make_image({20, 20, 24, 4}, 9);
  NoiseSource random;
  image_fill_tetragon(image, upright_tetragon(-5, -5, 30, 30), {1, 2, 3});
  // The fill has no fourth value, and that channel keeps its 9.
  EXPECT_EQ(to_mat(image).at<cv::Vec4b>(19, 19), cv::Vec4b(3, 2, 1, 9));

  image_fill_rect_color(image, image.bounds(), {100, 0, 0}, {5, 0, 5}, random);
  EXPECT_EQ(cv::mean(to_mat(image))[0], 100);

  Image gray = make_image({20, 20});
  image_fill_rect_color(gray, gray.bounds(), {252}, {5}, random);
  double low, high;
  cv::minMaxLoc(to_mat(gray), &low, &high);
  // 252 + 5 is 257, which is cut to 255 instead of wrapping round; downwards 247 is reached.
  EXPECT_EQ(low, 247);
  EXPECT_EQ(high, 255);
}

TEST(ColorLevels, StretchEachChannelUnlessTheGainIsTooLarge) {
  cv::Mat mat(30, 30, CV_8UC3, cv::Scalar(200, 150, 90));
  mat.rowRange(0, 10) = cv::Scalar(100, 100, 90);
  Image image = to_image(mat);
  ChannelGains gains;
  EXPECT_EQ(normalize_color_channels(image, {}, {120, 240, 1, 9}, gains), Status::kImageProcessing);
  // The first channel spans 100 to 200 and the second 100 to 150, so reaching 20 to 220 takes
  // gains of 2 and 4. A gain equal to the limit is already too large: both are reported, but the
  // pixels stay.
  ASSERT_OK(normalize_color_channels(image, {}, {20, 220, 1, 4}, gains));
  EXPECT_EQ(gains.min, 2);
  EXPECT_EQ(gains.max, 4);
  EXPECT_TRUE(same_pixels(to_mat(image), mat));

  // Now 4 is below the limit and the channels are stretched. The third is 90 throughout, has
  // nothing to stretch and stays.
  ASSERT_OK(normalize_color_channels(image, {}, {20, 220, 1, 5}, gains));
  EXPECT_EQ(to_mat(image).at<cv::Vec3b>(0, 0), cv::Vec3b(20, 20, 90));
  EXPECT_EQ(to_mat(image).at<cv::Vec3b>(29, 0), cv::Vec3b(220, 220, 90));
}

// The regions are widened by a margin within the image's bounds widened likewise, which for an
// image this tall reach past the largest int. Only the regions' rows are read.
TEST(ColorLevels, MeasureARegionOfAnImageAsTallAsIntAllows) {
  const Image pixels = random_image({32, 32, 24, 3});
  const Rect region[] = {{2, 2, 20, 20}};
  // No gain stays within a negative limit, so the image is only measured, and the second call sees
  // the same pixels.
  const ChannelStretch unchanged = {.low_target = 0, .high_target = 255, .gain_limit = -1};
  ChannelGains wanted;
  ASSERT_OK(normalize_color_channels(MutableImageView(pixels.record()), region, unchanged, wanted));

  // Holds 32 pointers while the height claims far more, so going to a row after the last real one
  // would read outside it.
  std::vector<uint8_t*> rows(pixels.record().rows, pixels.record().rows + pixels.height());
  eqpx_image_type tall = pixels.record();
  tall.rows = rows.data();
  tall.height = std::numeric_limits<int>::max();
  ChannelGains gains;
  ASSERT_OK(normalize_color_channels(MutableImageView(tall), region, unchanged, gains));
  EXPECT_EQ(gains.min, wanted.min);
  EXPECT_EQ(gains.max, wanted.max);
}

}  // namespace
}  // namespace eqpx
