/*
 * Calls the library's image and string services on small inputs whose results can be worked out by
 * hand: pixel conversion, scaling, normalisation, margins, string matching, the version and label
 * colours. Calls that make an image fill a record that starts zeroed, and the tests wrap it in an
 * Image to read its pixels. Besides the values, the tests pin the status of refused arguments and
 * of calls that have nothing to do.
 */
#include <array>
#include <limits>

#include "engine/api/services/label_image.h"
#include "tests/engine/api/api_test_support.h"

namespace eqpx {
namespace {

using namespace test_support;

using Services = ApiTest;

// Runs a call that fills a record.
template <class Call>
Image result_of(Call call) {
  eqpx_image_type out{};
  EXPECT_EQ(call(&out), 0);
  return Image::adopt(out);
}

TEST_F(Services, ArgbRoundTripsAndAveragesWholeBlocks) {
  const Image bgr = random_image({10, 7, 24, 3, 72, 72});
  const Image argb =
      result_of([&](auto out) { return EQPX_convert_BGR_to_ARGB(out, 1, 200, bgr.record()); });
  EXPECT_EQ(argb.pixel(9, 6)[0], 200);
  // The bytes run alpha, red, green, blue, so red moves from index 2 to index 1.
  EXPECT_EQ(argb.pixel(9, 6)[1], bgr.pixel(9, 6)[2]);
  const Image back =
      result_of([&](auto out) { return EQPX_convert_ARGB_to_BGR(out, argb.record()); });
  EXPECT_TRUE(same_pixels(to_mat(back), to_mat(bgr)));

  for (int factor : {2, 3, 4}) {
    const Image small = result_of(
        [&](auto out) { return EQPX_convert_and_scale_ARGB_to_BGR(out, factor, argb.record()); });
    // Columns and rows that fill no whole block are dropped: a factor of 3 turns 10 x 7 into 3 x
    // 2.
    ASSERT_EQ(small.format(), bgr.format().sized(10 / factor, 7 / factor));
    // The block behind the output pixel at (1, 0).
    const cv::Scalar mean = cv::mean(to_mat(bgr)(cv::Rect(factor, 0, factor, factor)));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(small.pixel(1, 0)[c], std::lround(mean[c]));
  }
  eqpx_image_type out{};
  EXPECT_EQ(EQPX_convert_and_scale_ARGB_to_BGR(&out, 5, argb.record()), -9);
  EXPECT_EQ(EQPX_convert_ARGB_to_BGR(&out, bgr.record()), -9);

  const Image bitonal = from_sketch({"#."});
  const Image shown =
      result_of([&](auto to) { return EQPX_convert_BGR_to_ARGB(to, 1, 9, bitonal.record()); });
  EXPECT_EQ(to_mat(shown).at<cv::Vec4b>(0, 1), cv::Vec4b(9, 255, 255, 255));
}

TEST_F(Services, ScalingHalvesOrFillsABox) {
  const Image gray = make_image({100, 50, 8, 1, 200, 200}, 70);
  eqpx_image_type out{};
  ASSERT_EQ(EQPX_ScaleImage(0, 0, nullptr, 0, 0, &out, 0.5, gray.record()), 0);
  EXPECT_EQ(out.width, 50);

  // The output may be the source, and a gray fill is a single byte.
  const auto fill = std::make_unique<unsigned char>(9);
  // The 50 x 25 source fits the box at 40 x 20. Aligned to the end it takes the lower rows, so row
  // 0 shows the fill and row 39 the image.
  ASSERT_EQ(EQPX_ScaleImage(40, 40, fill.get(), 0, EQPX_ALIGN_END, &out, 0, out), 0);
  const Image boxed = Image::adopt(out);
  EXPECT_EQ(boxed.row(0)[0], 9);
  EXPECT_EQ(boxed.row(39)[0], 70);
  EXPECT_EQ(EQPX_ScaleImage(40, 40, nullptr, 3, 0, &out, 0, gray.record()), -9);

  // The factor is taken as a float: one too small for a float is 0, and the box gives the size.
  eqpx_image_type tiny{};
  ASSERT_EQ(EQPX_ScaleImage(40, 40, nullptr, 0, 0, &tiny, 1e-300, gray.record()), 0);
  EXPECT_EQ(Image::adopt(tiny).width(), 40);
  eqpx_image_type too_small{};
  // 1e-45 rounds to the smallest float above 0, so it counts as a factor, but one that leaves no
  // pixel.
  EXPECT_EQ(EQPX_ScaleImage(40, 40, nullptr, 0, 0, &too_small, 1e-45, gray.record()), -9);

  // Neither a factor nor a whole box: nothing to make, and nothing is made.
  for (const auto& [width, height, factor] : {std::tuple{0, 40, 0.0}, {40, 0, -1.0}, {0, 0, 0.0}}) {
    eqpx_image_type none{};
    EXPECT_EQ(EQPX_ScaleImage(width, height, nullptr, 0, 0, &none, factor, gray.record()), 0);
    EXPECT_TRUE(none.rows == nullptr);
  }
}

TEST_F(Services, NormalisationMeasuresInTheGivenRegions) {
  Image gray = make_image({60, 20}, 100);
  for (int y = 0; y < 20; y += 2) std::fill_n(gray.row(y), 60, 150);
  // These white columns lie outside the region, which ends at column 19, and must not affect the
  // measurement.
  for (int y = 0; y < 20; ++y) std::fill_n(gray.row(y) + 40, 20, 255);
  eqpx_image_type record = gray.record();
  const int region[] = {0, 0, 19, 19};
  double smallest = 0;
  double largest = 0;
  ASSERT_EQ(EQPX_normalize_color_channels(1, region, 256, 200, 1, &smallest, 5, &largest, &record),
            0);
  // The region's levels 100 and 150 are 50 apart; stretched to 200 that is a factor of 4, which
  // takes 150 to 200.
  EXPECT_EQ(largest, 4);
  EXPECT_EQ(gray.row(0)[0], 200);
  EXPECT_EQ(EQPX_normalize_color_channels(0, region, 0, 200, 1, &smallest, 5, &largest, &record),
            -9);
}

TEST_F(Services, MarginsAreMeasuredOnTheDocument) {
  const tetragon_type page = {{100, 100}, {300, 100}, {120, 200}, {320, 200}};
  tetragon_type out{};
  ASSERT_EQ(EQPX_OffsetCorners(&out, 4, 2, 1, 0, 1, 2, page), 0);
  // The page is 4 by 2 units, so one unit across is (50, 0) pixels and one down is (10, 50). A
  // unit of margin at the left and top moves (100, 100) to (40, 50); two at the right move 320 to
  // 420.
  EXPECT_NEAR(out.top_left.x, 40, 1e-9);
  EXPECT_NEAR(out.top_left.y, 50, 1e-9);
  EXPECT_NEAR(out.bottom_right.x, 420, 1e-9);
  EXPECT_NEAR(out.bottom_right.y, 200, 1e-9);
  // Negative margins that leave the page no area are refused.
  EXPECT_EQ(EQPX_OffsetCorners(&out, 4, 2, 0, 0, -2, -2, page), -9);
}

TEST_F(Services, EachMatchMethodTreatsTheCountersInItsOwnWay) {
  using Counts = std::array<int, 3>;
  constexpr int kMost = std::numeric_limits<int>::max();
  // Starting at 10 tells the methods apart: method 1 adds to the counters, while method 2 starts
  // them afresh. Method 0 adds too, but for strings as unlike as abc and abcdefghi it sets the
  // last two and leaves the edits alone.
  constexpr Counts kTens = {10, 10, 10};
  // Counts that would pass the largest int stay there.
  const std::tuple<int, const char*, const char*, const char*, Counts, Counts> cases[] = {
      {0, "lamp", "lap", "..I.", kTens, {11, 10, 10}},
      {0, "abc", "abcdefghi", "unset", kTens, {10, 6, 3}},
      {1, "pen", "pn", ".I.", kTens, {11, 10, 10}},
      {2, "pen", "pet", "..S", kTens, {0, 0, 1}},
      {0, "lamp", "lap", "..I.", {kMost, kMost, kMost}, {kMost, kMost, kMost}},
      {1, "pen", "pet", "..S", {kMost, 7, kMost}, {kMost, 7, kMost}},
      {2, "pen", "pet", "..S", {kMost, kMost, kMost}, {0, 0, 1}},
  };
  for (const auto& [method, first, second, expected_edits, start, expected_counts] : cases) {
    char edits[32] = "unset";
    Counts n = start;
    EXPECT_EQ(EQPX_MatchStrings(method, first, second, edits, &n[0], &n[1], &n[2]), 0);
    EXPECT_STREQ(edits, expected_edits);
    EXPECT_EQ(n, expected_counts) << first << " for method " << method;
  }
}

TEST_F(Services, VersionIsCutToItsBuffer) {
  // Room for exactly the eight characters expected below and the terminator.
  char version[9];
  EQPX_GetVersion(version, sizeof version);
  EXPECT_STREQ(version, "3.7.0.42");
}

TEST(LabelImage, ColoursAreInPixelOrder) {
  const cv::Mat colors =
      to_mat(render_label_image(to_image(cv::Mat_<uint8_t>({1, 3}, {3, 255, 0}))));
  // This colour alone shows the channel order; white and black read the same either way.
  EXPECT_EQ(colors.at<cv::Vec3b>(0), cv::Vec3b(255, 255, 0));
  EXPECT_EQ(colors.at<cv::Vec3b>(1), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(colors.at<cv::Vec3b>(2), cv::Vec3b(0, 0, 0));
}

}  // namespace
}  // namespace eqpx
