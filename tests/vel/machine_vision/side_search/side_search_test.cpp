/*
 * Checks the search for a document's sides, from the edge image to the chosen line. Colour
 * differences produce an edge image in which edges are black on white, projections over a range of
 * angles collect peaks from it, and the peaks of several variants are sorted, chosen from and
 * narrowed down to side and crop lines. The search may run on a reduced image, so corridors and
 * results are tied to the full frame by a scale. Peak lists are changed in place by several of
 * these steps, which makes the order of the calls matter.
 */
#include "vel/machine_vision/side_search/side_search.h"

#include <gmock/gmock.h>

#include "vel/machine_vision/side_search/cheque_aspects.h"
#include "vel/machine_vision/side_search/color_difference.h"
#include "vel/machine_vision/side_search/crop_line.h"
#include "vel/machine_vision/side_search/line_drawing.h"

namespace tavex::vel::machine_vision {
namespace {

using testing::ElementsAre;

// The sides of a 400 x 300 frame, as slope and offset, in the order left, right, top, bottom.
constexpr linear_tetragon_sides_type kFrame = {{0, 0}, {0, 399}, {0, 0}, {0, 299}};

TEST(SideSearch, ChoosesTheStrongestLineInTheFramesScale) {
  const check_settings_typeQPX settings = {.peak_extent_percent = 60, .angle_window = 1};
  const CorridorRows corridor = determine_starts_stops_for_corridor(0.5, 400, 300, kFrame);
  for (Axis axis : numeric::kBothAxes) {
    cv::Mat edges(150, 200, CV_8UC1, cv::Scalar(255));
    draw_line(edges, axis, {0.05, 30}, 0, 130, {});
    // This line is longer and thicker than the one before, so it has to win.
    draw_line(edges, axis, {0.05, 90}, 0, 200, {.half_width = 1});
    double positions[2] = {};
    for (bool other_border : {false, true}) {
      check_side_type side;
      ASSERT_TRUE(determine_side_boundary(
          settings, {axis, other_border, 2, -6, 6, BinRange::for_angles(550, -6, 6, 200), 8}, edges,
          kFrame, corridor, side));
      EXPECT_TRUE(side[0].peaks[1].found());
      // Choosing also prunes the list: the second peak, present a line earlier, is gone
      // afterwards.
      const ChosenLine chosen = choose_lms_angle_and_shift2(99, side);
      EXPECT_FALSE(side[0].peaks[1].found());
      EXPECT_NEAR(chosen.line.slope, 0.05, 0.025);
      // At 180 in the frame, which is 90 in the half size image, the line stands at 90 + 0.05 * 90
      // = 94.5, or 189 in the frame.
      positions[other_border] = numeric::line_at(chosen.line, 180);
    }
    // The two borders give opposite flanks of the same line: one within 189 to 195, the other
    // within 182 to 188.
    EXPECT_NEAR(positions[0], 189 + 3, 3);
    EXPECT_NEAR(positions[1], 189 - 4, 3);
  }
}

TEST(SideSearch, FindsNoLineWithoutAnglesOrCorridorAndFailsBeyondItsBins) {
  cv::Mat edges(150, 200, CV_8UC1, cv::Scalar(255));
  draw_line(edges, Axis::kHorizontal, {0, 40}, 0, 200, {});
  const CorridorRows corridor = determine_starts_stops_for_corridor(1, 200, 150, kFrame);
  // The left side at 50 lies beyond the right side at 40, so no row has anything to search.
  const CorridorRows empty = determine_starts_stops_for_corridor(1, 200, 150, {{0, 50}, {0, 40}});
  const auto search = [](double angle_min, double angle_max, int bin_offset) {
    return numeric::LineSearch{.angle_min = angle_min,
                               .angle_max = angle_max,
                               .bins = {160, bin_offset},
                               .extent_percent = 50,
                               .half_width = 3};
  };
  // An inverted angle range or an empty corridor is a search that succeeds and finds nothing. An
  // offset of 40 or -120 is an error, because the 160 bins then no longer cover all 150 rows, as
  // they do with -5.
  const struct {
    numeric::LineSearch search;
    const CorridorRows& corridor;
    bool succeeds, found;
  } cases[] = {{search(-2, 2, -5), corridor, true, true},
               {search(2, -2, -5), corridor, true, false},
               {search(-2, 2, -5), empty, true, false},
               {search(-2, 2, 40), corridor, false, false},
               {search(-2, 2, -120), corridor, false, false}};
  for (const auto& test : cases) {
    LinePeaks peaks;
    // A peak left from earlier use must be cleared, even when the search fails.
    peaks[3].strength = 9;
    EXPECT_EQ(calc_projections_bw_in_range(test.search, edges, kFrame, test.corridor, peaks),
              test.succeeds);
    EXPECT_EQ(peaks[0].found(), test.found);
    EXPECT_FALSE(peaks[3].found());
  }
  EXPECT_EQ(estimate_first_and_last_black_in_line(200, numeric::upright_tetragon(0, 0, 99, 99)),
            (numeric::Interval{9999, -9999}));
}

TEST(SideSearch, PresetSidesTouchTheImagesCorners) {
  // Offsets run left, right, top, bottom for an image whose last row and column are 100. With a
  // slant of 0.5 the right side is x = 150 - 0.5y, which reaches the corner (100, 100), and the
  // top is y = 0.5x - 50, which reaches (100, 0).
  const std::pair<double, PerSide<double>> cases[] = {{0.5, {0, 150, -50, 100}},
                                                      {-0.5, {-50, 100, 0, 150}}};
  for (const auto& [slant, offsets] : cases) {
    PerSide<check_side_type> sides;
    preset_sides_for_reject(slant, 101, 101, sides);
    for (Side side : kAllSides) {
      // Looking at the last peak of the last variant shows that the whole table is filled.
      EXPECT_EQ(sides[side][2].peaks[3].edge_position, offsets[side]);
      EXPECT_EQ(choose_lms_angle_and_shift2(60, sides[side]).line.slope,
                is_vertical(side) ? -slant : slant);
    }
  }
}

TEST(SideSearch, SortsVariantsByTheirStrongestPeak) {
  check_side_type side;
  // The strongest peak sits at a different place in each variant, so the peaks are sorted within a
  // variant as well as the variants among themselves.
  side[0].peaks[0].strength = 5, side[1].peaks[2].strength = 7, side[2].peaks[3].strength = 9;
  sort_angle_vars_by_peak_strength(side);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(side[i].peaks[0].strength, 9 - 2 * i);
}

TEST(CropLine, IsTheNearestCandidateBeyondTheReference) {
  const auto document = determine_linear_tetragon_and_sides(400, 300, -1, kFrame);
  // Without a reference 305 wins; 299.5 stays listed although it lies only half a pixel past the
  // side at 299, while 310 and 340 are dropped. A reference with its bottom at 319 makes 310 win
  // and removes all the others.
  const struct {
    std::optional<tetragon_type> reference;
    double chosen;
    std::vector<double> kept;
  } cases[] = {{std::nullopt, 305, {299.5, 305}},
               {numeric::upright_tetragon(0, 20, 399, 319), 310, {310}}};
  for (const auto& [reference, chosen, kept] : cases) {
    check_side_type side;
    side[0].peaks = {{{.edge_position = 299.5, .strength = 1},
                      {.edge_position = 310, .strength = 1},
                      {.edge_position = 305, .strength = 1},
                      {.edge_position = 340, .strength = 1}}};
    linear_side_type line{};
    ASSERT_TRUE(
        determine_crop_line({Side::kBottom, kFrame, 20, 299, reference}, *document, side, line));
    EXPECT_EQ(line.offset, chosen);
    std::vector<double> left;
    for_each_peak(side, [&](const proj_peak_type& peak) { left.push_back(peak.edge_position); });
    EXPECT_EQ(left, kept);
  }
}

TEST(ChequeAspects, KeepThoseOfTheKnownSize) {
  // Each mark stands for one aspect, '+' for kept and '.' for removed. A size with both lengths
  // leaves a single aspect, for instance 3.5 / 7 = 0.5, the first.
  const std::pair<cv::Size2d, std::string> cases[] = {{{8.5, 0}, "..++++."},
                                                      {{0, 2.75}, "..+...+"},
                                                      {{8.25, 3}, ".+....."},
                                                      {{7, 0}, "+++++++"},
                                                      {{7, 3.5}, "+......"}};
  for (const auto& [known, expected] : cases) {
    ChequeAspects aspects{};
    cv::Size2d first;
    remove_bad_aspects(known, aspects, first);
    std::string kept;
    for (double aspect : aspects) kept += aspect == kRemovedAspect ? '.' : '+';
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(first == known, aspects[0] == 0.5);
  }
}

TEST(ColorDifference, WeighsByBrightness) {
  // The table has to be built before the functions ending in _lut look anything up.
  build_cieluv_lut();
  const LightColor white = get_cieluv_values_lut({255, 255, 255});
  EXPECT_EQ(white.brightness, 2540);
  EXPECT_NEAR(color_diff_rgb_luv({0, 0, 0}, white), white.luv.l * 255, 1);
  // Two greys differ in brightness alone, so their hue difference is practically zero.
  EXPECT_NEAR(cieluv_hue_diff_rgb({40, 40, 40}, {200, 200, 200}), 0, 1e-3);

  // Colours are BGR. Red matches the reference exactly, yet with a last argument of 1000 its lead
  // over pink no longer suffices.
  const uint8_t red[] = {0, 0, 200}, pink[] = {40, 40, 200}, blue[] = {200, 0, 0};
  EXPECT_TRUE(is_closer_color_cieluv(red, pink, get_cieluv_values({0, 0, 200}), 1, 10));
  EXPECT_FALSE(is_closer_color_cieluv(red, pink, get_cieluv_values({0, 0, 200}), 1, 1000));
  EXPECT_FALSE(is_closer_color_cieluv(red, blue, get_cieluv_values({200, 90, 90}), 1, 10));
}

TEST(ColorDifference, BlackensTheEdgeAndAllOutsideTheCorridor) {
  cv::Mat image(300, 400, CV_8UC3, cv::Scalar::all(200));
  image.rowRange(150, 300) = cv::Scalar::all(20);
  // The corridor holds only rows 140 to 160, around the step at row 150.
  const CorridorRows band(400, 300, 1, {{0, 0}, {0, 399}, {0, 140}, {0, 160}});
  const auto top = create_luv_diff_images(Side::kTop, band, image, 128);
  ASSERT_TRUE(top);
  const auto column = [&](int y) { return top->edges.at<uint8_t>(y, 50); };
  // Row 100 is black for being outside the corridor and row 150 for the step; row 149, inside and
  // without a step, stays white.
  EXPECT_THAT((std::array{column(100), column(149), column(150)}), ElementsAre(0, 255, 0));
  EXPECT_EQ(cv::countNonZero(create_luv_diff_images(Side::kLeft, band, image, 128)->edges), 0);
  // The edge image has one channel and is refused as input.
  EXPECT_FALSE(create_luv_diff_images(Side::kTop, band, top->edges, 128));

  // Where every pixel steps, those without a neighbour to compare with stay quiet all the same.
  cv::Mat stripes(50, 300, CV_8UC3);
  // Neighbouring columns differ by 10 everywhere except around column 150, where the step is 140.
  // Only that one may turn black.
  for (int x = 0; x < stripes.cols; ++x) {
    stripes.col(x) = cv::Scalar::all(x == 150 ? 250 : x % 2 == 0 ? 100 : 110);
  }
  const CorridorRows all(300, 50, 1, kFrame);
  const auto left = create_luv_diff_images(Side::kLeft, all, stripes, 128);
  ASSERT_TRUE(left);
  // The smallest difference must come from pixels that have a neighbour; a zero from the first
  // column would pull it down.
  EXPECT_GT(left->range.min, 1);
  EXPECT_THAT((std::array{left->edges.at<uint8_t>(20, 0), left->edges.at<uint8_t>(20, 5),
                          left->edges.at<uint8_t>(20, 150), left->edges.at<uint8_t>(0, 5)}),
              ElementsAre(255, 255, 0, 255));
}

}  // namespace
}  // namespace tavex::vel::machine_vision
