/*
 * Checks what the engine measures in images: pixel counts, profiles, histograms, colour clusters,
 * shape, traced components and text skew. The images are small enough, or follow a simple enough
 * rule, for the expected numbers to be worked out by hand or by a slow loop over pixels. Several
 * measuring functions write into records or buffers passed by the caller, so some tests reuse
 * these to see what is overwritten and what is left.
 */
#include <gmock/gmock.h>

#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/measure/color_clusters.h"
#include "engine/imaging/measure/content_skew.h"
#include "engine/imaging/measure/counts.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/imaging/measure/trace.h"
#include "tests/engine/imaging/reference.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

using testing::Each;
using testing::ElementsAre;

TEST(Counts, MatchThePixelsOfTheClippedArea) {
  const Image image = sprinkled(91, 12, 40);
  // The rectangle needs no clipping here, since `black_at` takes everything outside the image as
  // white.
  const auto blacks = [&](Rect r) {
    return sum_over(r, [&](int x, int y) { return black_at(image, x, y); });
  };
  const Rect area{3, -2, 120, 9};
  EXPECT_EQ(count_black_in_area(image, area), blacks(area));
  // The second range counts bytes, not pixels: bytes 1 to 3 are columns 8 to 31.
  EXPECT_EQ(count_black_in_rows(image, {2, 5}, {1, 3}), blacks({8, 2, 31, 5}));
  // Clipping leaves columns 3 to 90, which is 88 entries. An area one row high, or one column wide
  // once clipped, must leave the buffer untouched, so the -1 survives both calls.
  std::vector<int> counts(88, -1);
  calc_horz_projection_bw(image, {0, 4, 90, 4}, counts);
  calc_vert_projection_bw(image, {90, 0, 95, 9}, counts);
  EXPECT_THAT(counts, Each(-1));
  calc_horz_projection_bw(image, area, counts);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(counts[y], blacks({3, y, 90, y}));
  calc_vert_projection_bw(image, area, counts);
  // The first entry belongs to the left edge of the area, hence the shift by 3.
  for (int x = 3; x < 91; ++x) EXPECT_EQ(counts[x - 3], blacks({x, 0, x, 9}));
}

TEST(Profiles, ShrinkTheirWindowsAtTheEnds) {
  // The window shrinks on both sides alike, so the end values stand alone. The second entry
  // averages 0, 0, 8 and rounds 2.67 to 3; the third has its full five values, and 8 / 5 rounds to
  // 2.
  EXPECT_THAT(smooth_int_profile(std::vector{0, 0, 8, 0, 0, 1}, 2), ElementsAre(0, 3, 2, 2, 0, 1));
  const std::vector<uint8_t> falling{5, 4, 3, 2, 1};
  EXPECT_THAT(min_filter_byte_profile(falling, 1), ElementsAre(3, 2, 2, 2, 2));
  // Five values are too few for a reach of 2, and the result is then 255 throughout.
  EXPECT_THAT(min_filter_byte_profile(falling, 2), Each(255));
}

TEST(Histograms, SeeOnlyThePage) {
  const Rect page{20, 20, 119, 99};
  const auto scene = [&](int x, int y, int c) {
    // The surroundings have a level of their own, 70, so any of them counted as page would show.
    // Every tenth column is dark, which makes the paper colour the most frequent one.
    return !page.contains(x, y) ? 70 : x % 10 == 0 ? 5 : 200 + 10 * c;
  };
  const Image color = image_of(format_of(300, 200, 24), scene);
  const Image gray = image_of(color.format().as_gray(), scene);
  const tetragon_type corners = corners_of(page);
  // Channel 2 is red, so levels of 200, 210 and 220 in channel order read 220, 210, 200 as a
  // colour.
  EXPECT_EQ(build_quantized_color_histogram(color, corners, {10, 3, 8}), (Rgb{220, 210, 200}));
  EXPECT_EQ(build_quantized_color_histogram(gray, corners, {10, 3, 7}), Rgb::gray(200));
  EXPECT_EQ(build_quantized_color_histogram(sprinkled(300, 200, 90), corners, {}), Rgb::gray(0));

  const GrayHistogram levels = gray_histogram_in_tetragon(gray, corners, 1);
  // The page is 100 x 80, and two pixels on each side are left out: 96 * 76 are counted.
  EXPECT_EQ(levels.counts[5] + levels.counts[200], 96 * 76);
  EXPECT_EQ(std::tuple(*levels.lowest, *levels.highest, levels.most_frequent),
            std::tuple(5, 200, 200));
  // An entirely black mask leaves nothing to count, so there is no lowest level.
  EXPECT_FALSE(gray_histogram_in_tetragon(gray, corners, 1, sprinkled(300, 200, 100)).lowest);
  const ColorLevels range = color_histograms_in_tetragon(color, corners, 1, 15, 40);
  EXPECT_EQ(std::tuple(*range.low, *range.high), std::tuple(200, 210));
}

TEST(ColorClusters, FlagLargeLightColours) {
  const Image image = image_of(format_of(100, 1, 24), [](int x, int, int c) {
    // The strip holds 50 pixels of paper, 25 nearly black, 20 of gray 120 and 5 of gray 160.
    return x < 50 ? 200 + 8 * c : x < 75 ? 10 : x < 95 ? 120 : 160;
  });
  const std::vector starts{0}, stops{100};
  BackgroundColors colors;
  ASSERT_OK(build_color_histograms(image, {starts, stops}, {}, {1, 10, 8, 60}, colors));
  const ColorCluster& paper = colors.clusters[colors.largest];
  // A cluster reports the top level of its bin, and bins are 8 levels wide: 216 becomes 223, 208
  // becomes 215 and 200 becomes 207.
  EXPECT_EQ(std::tuple(paper.red, paper.green, paper.blue, paper.pixel_count),
            std::tuple(223, 215, 207, 50));
  // Two flags with the last on label 2 mean that one cluster among labels 0 to 2 is not flagged.
  EXPECT_EQ(std::tuple(colors.flagged_count, colors.last_flagged), std::tuple(2, 2));
  EXPECT_EQ(colors.histogram.labels[color_lut_index(60, 60, 60)], kNoCluster);

  // These two colours differ in blue alone: their channels spread over 20 and 25 levels, and the
  // limit passed is 20.
  EXPECT_TRUE(is_color_in_bleach_range({150, 160, 170}, 230, 150, 20));
  EXPECT_FALSE(is_color_in_bleach_range({150, 160, 175}, 230, 150, 20));
  EXPECT_FALSE(is_color_in_bleach_range({190, 250, 250}, 200, 200, 0));
}

TEST(ColorClusters, ReusedRecordsStartAfresh) {
  // Many colours, then few in another part of the cube: nothing of the first may linger.
  const Image busy = random_image(format_of(61, 23, 24));
  const Image flat = image_of(format_of(40, 9, 32), [](int x, int, int c) { return 30 * c + x; });
  // The spans suit the first image, 61 x 23. For the second they reach past its 40 columns and 9
  // rows and must be clipped, which leaves 9 * 40 pixels.
  const std::vector starts(23, 0), stops(23, 61);
  BackgroundColors reused;
  ASSERT_OK(build_color_histograms(busy, {starts, stops}, {}, {2, 5, 40, 60}, reused));
  ASSERT_OK(build_color_histograms(flat, {starts, stops}, {}, {1, 10, 8, 60}, reused));
  BackgroundColors fresh;
  ASSERT_OK(build_color_histograms(flat, {starts, stops}, {}, {1, 10, 8, 60}, fresh));
  EXPECT_EQ(reused.histogram.counts, fresh.histogram.counts);
  EXPECT_EQ(reused.histogram.labels, fresh.histogram.labels);
  EXPECT_EQ(std::tuple(reused.histogram.pixel_count, count_of(reused.clusters), reused.largest,
                       reused.flagged_count, reused.last_flagged),
            std::tuple(9 * 40, 8, fresh.largest, fresh.flagged_count, fresh.last_flagged));
  for (int label = 0; label < 8; ++label) {
    const ColorCluster& a = reused.clusters[label];
    const ColorCluster& b = fresh.clusters[label];
    EXPECT_EQ(std::tuple(a.red, a.green, a.blue, a.pixel_count, a.flagged),
              std::tuple(b.red, b.green, b.blue, b.pixel_count, b.flagged));
  }
}

TEST(ColorClusters, OwnBinsDescendOneStepFurther) {
  for (const ClusterDescent descent :
       {ClusterDescent::kFromFreeBins, ClusterDescent::kFromOwnBins}) {
    // The bin of 80 is reached from that of 90 before its own turn, and alone touches that of 70.
    ColorHistogram histogram;
    for (const auto& [green, blue, count] :
         {std::tuple(10, 10, 100), {9, 11, 90}, {10, 11, 80}, {11, 12, 70}}) {
      // Multiplying by 8 turns a bin number into the lowest level of that bin.
      histogram.counts[color_lut_index(80, 8 * green, 8 * blue)] = count;
    }
    // The bin of 70 can be joined through the bin of 80 alone. If bins that already have an owner
    // do not pass their cluster on, the 70 is left over and the number is one higher.
    EXPECT_EQ(cluster_color_histogram(histogram, {2, 9, 1, descent}),
              descent == ClusterDescent::kFromOwnBins ? 3 : 4);
  }
}

region_type only_region(ImageView image, RunColor color = RunColor::kBlack) {
  region_list_type regions;
  EXPECT_OK(find_connected_regions(image, regions, color));
  // `at` throws if no region was found, so a failed search cannot lead to a read past the list.
  return regions.at(0);
}

TEST(Shape, GivesDirectionAndElongation) {
  // The ratio is the smaller variance over the larger. For the 3 x 2 block that is 1/4 down over
  // 2/3 across, or 0.375; lines one pixel thick have no spread across and give 0. Since y grows
  // downwards, a line rising to the right has a negative angle.
  for (const auto& [sketch, angle, ratio] : {std::tuple(Sketch{"######"}, 0, 0.0),
                                             {{"#", "#", "#"}, 90, 0.0},
                                             {{"..#", ".#.", "#.."}, -45, 0.0},
                                             {{"###", "###"}, 0, 0.375}}) {
    const Image image = from_sketch(sketch);
    for (const PrincipalAxis axis :
         {estimate_line_angle(only_region(image)), estimate_area_angle(image, {-9, -9, 9, 9})}) {
      EXPECT_NEAR(axis.angle, angle, 1e-6);
      EXPECT_NEAR(axis.ratio, ratio, 1e-6);
    }
  }
}

TEST(Shape, RecognisesFramesAndCountsStrokes) {
  for (const int thickness : {2, 10}) {
    const Image ring = image_of(format_of(20, 20, 1), [&](int x, int y, int) {
      // The rule is true inside, and true means white, so the ring itself is black. At thickness
      // 10 nothing is left inside and the square is solid, which must not pass as a frame.
      return Rect{0, 0, 19, 19}.widened(-thickness, -thickness).contains(x, y);
    });
    EXPECT_EQ(region_projections(only_region(ring)).is_frame, thickness == 2);
  }
  const Image comb = from_sketch({"#.......", "#.#.#.#.", "########"});
  const RunProfiles profiles = region_run_profiles(only_region(comb, RunColor::kWhite), comb);
  // White forms one region here: a single run in the top row, then four teeth in the row below,
  // each hanging from that run.
  EXPECT_THAT(profiles.rows, ElementsAre(1, 4));
  EXPECT_THAT(profiles.columns, Each(1));
  EXPECT_EQ(profiles.row_crossings, 1);
}

TEST(Trace, JumpsGapsWithinReach) {
  const Image pattern = from_sketch({"#..#....#", "....#....", "........."});
  // Each trace gets newly drawn marks, so no call sees an image that an earlier one has worked on.
  const auto marks = [&] {
    return image_of(pattern.format().as_gray(),
                    [&](int x, int y, int) { return black_at(pattern, x, y) ? kMarkToTrace : 0; });
  };
  Vector<TracedComponent> found;
  const auto count = [&](const TraceSettings& settings) {
    Image image = marks();
    return failed(trace_line_runs(image, settings, found)) ? -1 : count_of(found);
  };
  // The marks at (3, 0) and (4, 1) touch by a corner. A cross keeps them apart, making 4
  // components, while the default shape joins them, making 3.
  EXPECT_EQ(count({.shape = TraceShape::kCross}), 4);
  EXPECT_EQ(count({}), 3);
  EXPECT_EQ(count({.limit = 1}), 2);
  EXPECT_EQ(count({.column_reach = 100}), -1);
  Image image = marks();
  ASSERT_OK(color_detect_clusters(image, std::vector(27, 0.5), {.column_reach = 3, .min_pixels = 2},
                                  found));
  ASSERT_EQ(count_of(found), 1);
  // A reach of 3 bridges columns 0 to 3. The mark at column 8 is 4 columns from the nearest one,
  // stays alone, and falls to the minimum of 2 pixels. Three marks at 0.5 each add up to 1.5.
  EXPECT_EQ(found[0].box(), (Rect{0, 0, 4, 1}));
  EXPECT_EQ(found[0].value_sum, 1.5);
}

TEST(ContentSkew, FollowsTheTextRatherThanThePage) {
  const cv::Mat page = test_support::render_prose_page({1000, 800});
  for (const double angle : {3.0, -7.3}) {
    // The desk is as white as paper can be and has no grain, so the text has to supply the angle.
    const cv::Mat scene =
        test_support::lay_on_desk(page, angle, 0, {.level = 255, .grain = 0}).image;
    for (const Image& image :
         {test_support::to_image(scene), test_support::to_bitonal(test_support::to_gray(scene))}) {
      deskew_params_type params;
      estimate_content_skew(image, corners_of(image.bounds()), 40, params);
      EXPECT_NEAR(params.alt_angle, angle, 0.2);
      EXPECT_GT(params.alt_confidence, 50);
    }
  }
  deskew_params_type params;
  estimate_content_skew(make_image(format_of(400, 400, 8), 200),
                        {{0, 0}, {300, 30}, {0, 300}, {300, 330}}, 40, params);
  // A blank page has no text to follow. The angle is then that of the given page corners, atan(30
  // / 300) = 5.71 degrees, with no confidence.
  EXPECT_NEAR(params.alt_angle, 5.71, 0.01);
  EXPECT_EQ(params.alt_confidence, 0);
}

}  // namespace
}  // namespace eqpx
