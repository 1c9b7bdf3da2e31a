/*
 * Paints small grey and colour scenes and checks which pixel each line scan reports as page edge,
 * shadow edge or streak, and how much a border band varies. For the line search, middle_edges
 * samples one background model from a corner, searches the middle row, starts a new sweep and
 * searches the middle column. The other tests call their function directly on a scene whose
 * numbers can be worked out by hand. Expected positions are exact, so a change of one pixel in a
 * scan shows up here.
 */
#include <gmock/gmock.h>

#include "engine/pagedetect/edges/edge_points.h"
#include "engine/pagedetect/scan/background_streaks.h"
#include "engine/pagedetect/scan/band_variability.h"
#include "engine/pagedetect/scan/line_search.h"
#include "engine/pagedetect/scan/shadow_edges.h"
#include "tests/engine/pagedetect/default_settings.h"

namespace eqpx::pagedetect {
namespace {

using test_support::to_bitonal;
using test_support::to_image;
using testing::ElementsAre;

// The page covers x 100 to 299 and y 120 to 279, so row 200 and column 200 both cross it with desk
// on either side.
const cv::Rect kPage = {100, 120, 200, 160};
constexpr int kMiddle = 200;

cv::Mat page_on_desk() {
  cv::Mat scene(400, 400, CV_8UC1, cv::Scalar(60));
  scene(kPage) = 230;
  return scene;
}

struct Mode {
  bool double_check = false;
  bool local_search = false;
};

// The edges on the middle row and the middle column: left, right, top, bottom.
std::array<int, 4> middle_edges(const cv::Mat& scene, Mode mode, std::vector<int> streaks = {}) {
  const Image image = to_image(scene, 200);
  page_detect_settings_type settings = default_settings(image);
  settings.double_bkg_check = mode.double_check;
  settings.local_bkg_search = mode.local_search;
  settings.gray_stats_error_sum_thr_black_bkg = 36;
  // Padding with zeros means that no column is marked when the caller gives no streaks.
  streaks.resize(image.width());
  // One model from the top-left corner serves all four sides, so a desk that gets brighter to the
  // right departs from it.
  const BackgroundModel model = sample_corner_background_stats(image, {0, 0}, Side::kLeft);
  LineSearch search(image, settings, {model, model, model, model}, streaks);
  // The result says whether the line was searched, not whether it had an edge: it is true on a
  // blank desk too, and false when the same row is asked for again.
  EXPECT_TRUE(search.find_lr_edges_in_row(kMiddle, {}));
  EXPECT_FALSE(search.find_lr_edges_in_row(kMiddle, {}));
  search.begin_sweep();
  EXPECT_TRUE(search.find_tb_edges_in_column(kMiddle, {}));
  // Left and right edges are indexed by row, top and bottom edges by column. The row results must
  // outlast begin_sweep, since they are read only here.
  return {search.edges(Side::kLeft)[kMiddle], search.edges(Side::kRight)[kMiddle],
          search.edges(Side::kTop)[kMiddle], search.edges(Side::kBottom)[kMiddle]};
}

// The neighbourhood feels the page a pixel or two early.
const auto kPageEdges = ElementsAre(98, 301, 119, 280);

TEST(LineSearch, EveryModeFindsAPlainPageAndNothingOnABlankDesk) {
  const cv::Mat desk(400, 400, CV_8UC1, cv::Scalar(60));
  for (Mode mode : {Mode{false, false}, {true, false}, {false, true}, {true, true}}) {
    EXPECT_THAT(middle_edges(page_on_desk(), mode), kPageEdges);
    EXPECT_THAT(middle_edges(desk, mode), testing::Each(kLineWithoutEdge));
  }
}

TEST(LineSearch, OnlyTheDoubleCheckPassesOverBlemishes) {
  cv::Mat scene = page_on_desk();
  for (cv::Point at : {cv::Point{50, 197}, {344, 197}, {197, 50}, {197, 344}}) {
    scene(cv::Rect(at, cv::Size(6, 6))) = 200;
  }
  // The specks cover 50 to 55 and 344 to 349. The search stops two pixels early in the row (48,
  // 351) and one pixel early in the column (49, 350).
  EXPECT_THAT(middle_edges(scene, {}), ElementsAre(48, 351, 49, 350));
  EXPECT_THAT(middle_edges(scene, {.double_check = true}), kPageEdges);
}

TEST(LineSearch, OnlyTheLocalSearchFollowsAGradient) {
  cv::Mat scene(400, 400, CV_8UC1);
  // The desk rises from 40 in the first column to 139 in the last, while the model knows only the
  // dark corner.
  for (int x = 0; x < scene.cols; ++x) scene.col(x) = 40 + x / 4;
  scene(kPage) = 230;
  // Before x = 90 the desk has risen to no more than 62, and the plain search has already taken
  // that for an edge.
  EXPECT_LT(middle_edges(scene, {})[0], 90);
  EXPECT_THAT(middle_edges(scene, {.local_search = true}), kPageEdges);
  EXPECT_THAT(middle_edges(scene, {true, true}), kPageEdges);
}

TEST(LineSearch, PassesOverMarkedStreaks) {
  cv::Mat scene = page_on_desk();
  scene.colRange(50, 54) = 200;
  std::vector<int> streaks(scene.cols);
  // The flags cover columns 46 to 57, four more on either side of the streak at 50 to 53, because
  // the scan feels a bright pixel before it gets there.
  std::fill(&streaks[46], &streaks[58], 1);
  EXPECT_LT(middle_edges(scene, {})[0], 54);
  EXPECT_THAT(middle_edges(scene, {}, streaks), kPageEdges);
}

TEST(LineSearch, APageOverTheBorderEndsAtTheLastTestablePixel) {
  // The two bright bars form a cross that fills row 200 and column 200 from end to end and still
  // leaves the corner dark for the background sample.
  cv::Mat scene(400, 400, CV_8UC1, cv::Scalar(60));
  scene.rowRange(100, 300) = 230;
  scene.colRange(100, 300) = 230;
  EXPECT_THAT(middle_edges(scene, {}), ElementsAre(3, 395, 1, 398));
  EXPECT_THAT(middle_edges(scene, {.double_check = true}), ElementsAre(3, 396, 1, 398));
}

TEST(ShadowEdges, MoveThroughADarkBandInEveryChannelOnly) {
  cv::Mat scene(400, 400, CV_8UC3, cv::Scalar::all(120));
  // The shadow reaches 12 pixels beyond the page on each side: x 88 to 311 and y 108 to 291.
  scene(cv::Rect(88, 108, 224, 184)) = cv::Scalar::all(70);
  scene(kPage) = cv::Scalar::all(230);
  const Image shadowed = to_image(scene, 200);
  const page_detect_settings_type settings = default_settings(shadowed);
  // The left edge moves inward from 88 and the bottom edge from 291, and each stops three pixels
  // short of the paper at 100 and 279. The top edge starts on the first paper row and has nowhere
  // to go.
  EXPECT_EQ(correct_shadow_edge(shadowed, settings, Side::kLeft, kMiddle, 88), 97);
  EXPECT_EQ(correct_shadow_edge(shadowed, settings, Side::kBottom, kMiddle, 291), 282);
  EXPECT_EQ(correct_shadow_edge(shadowed, settings, Side::kTop, kMiddle, 120), 120);

  // The first channel now stays at 70 from shadow to paper. One channel without a rise is enough
  // to keep the edge where it was.
  scene(kPage) = cv::Scalar(70, 230, 230);
  EXPECT_EQ(correct_shadow_edge(to_image(scene, 200), settings, Side::kLeft, kMiddle, 88), 88);
}

TEST(BackgroundStreaks, MarksNarrowOnesThatCrossBothBands) {
  cv::Mat scene(100, 200, CV_8UC1, cv::Scalar(60));
  // Against a median of 60, a difference of 51 makes a streak and one of 50 does not.
  scene.col(20) = 111;
  scene.col(40) = 110;                   // Too faint.
  scene.colRange(60, 74) = 200;          // Too wide.
  scene(cv::Rect(100, 0, 1, 50)) = 200;  // In the top band alone.
  const Image image = to_image(scene);
  page_detect_settings_type settings = default_settings(image);
  const auto marked = [](const Vector<int>& flags) { return std::ranges::count(flags, 1); };
  // A row count of 0 must give the same flags as 10.
  for (int rows : {10, 0}) {
    settings.num_lines_check_streaks = rows;
    edges_struct edges = allocate_edges(image.width(), image.height());
    detect_background_streaks(image, settings, {{{.median = 60}}}, edges);
    // Column 20 is flagged with three neighbours on each side, 17 to 23. The top band adds seven
    // more around column 100, which the combined flags leave out.
    EXPECT_EQ(marked(edges.streak_flags), 7);
    EXPECT_TRUE(edges.streak_flags[17] && edges.streak_flags[23] && edges.top_streaks[100]);
    EXPECT_EQ(marked(edges.top_streaks), 14);
    EXPECT_EQ(marked(edges.bottom_streaks), 7);
  }
}

TEST(BandVariability, MeasuresTheRareDifferencesOfOneBand) {
  cv::Mat scene(116, 100, CV_8UC1, cv::Scalar(60));
  // Each of the 10 bright rows differs once from a partner above and once from a partner below, by
  // 110 - 60 = 50, which gives the 20 pairs.
  scene(cv::Rect(0, 40, 10, 10)) = 110;  // 20 of the 100 pairs in each column.
  const Image image = to_image(scene);
  const BandVariability left = side_band_variability(image, Side::kLeft, 10);
  ASSERT_EQ(left.channels, 1);
  const band_stats_type& stats = left.stats[0];
  using Levels = std::tuple<int, int, int>;
  // With 80 of 100 differences at zero, entries up to 79 are 0 and entry 80 is the first to show
  // 50.
  EXPECT_EQ(Levels(stats.above_pct[79], stats.above_pct[80], stats.above_pct[98]),
            Levels(0, 50, 50));
  EXPECT_EQ(Levels(stats.half_pct[50], stats.half_pct[79], stats.half_pct[80]), Levels(0, 0, 50));
  // Reached at level 0, which the walk then passes.
  EXPECT_EQ(Levels(stats.reach_pct[75], stats.reach_pct[79], stats.reach_pct[80]),
            Levels(1, 1, 50));
  EXPECT_EQ(stats.variability, 49);

  // The right band covers columns 90 to 99, which the block in columns 0 to 9 does not touch.
  const band_stats_type uniform = side_band_variability(image, Side::kRight, 10).stats[0];
  EXPECT_EQ(uniform.variability, 0);
  EXPECT_EQ(std::ranges::max(uniform.reach_pct), 0);
  EXPECT_EQ(std::ranges::max(uniform.above_pct), 0);

  // A band too short for a single pair reports 255, the value of greatest variability, so it
  // cannot pass for a uniform one.
  const BandVariability no_pairs =
      side_band_variability(ImageView(image).band(0, 15), Side::kLeft, 10);
  EXPECT_EQ(no_pairs.stats[0].variability, 255);
  EXPECT_EQ(no_pairs.stats[0].median_difference(), 255);

  cv::Mat colour;
  cv::merge(std::vector{scene, scene, scene}, colour);
  const BandVariability three = side_band_variability(to_image(colour), Side::kLeft, 10);
  EXPECT_EQ(three.channels, 3);
  EXPECT_EQ(three.stats[2].variability, 49);
  EXPECT_EQ(side_band_variability(to_bitonal(scene), Side::kLeft, 10).channels, 0);

  // The region starts at x = 20, so its left band lies to the right of the block and measures
  // plain desk.
  const Rect box = {20, 0, 99, 115};
  const precrop_roi_type region = {.roi_expanded = corners_of(box), .pixels = box};
  EXPECT_EQ(roi_band_variability(image, Side::kLeft, 10, region).stats[0].variability, 0);
}

}  // namespace
}  // namespace eqpx::pagedetect
