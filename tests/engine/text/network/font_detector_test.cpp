/*
 * Checks the search for characters of a given font in a band, from the tests on single regions up
 * to the match lists. Pages are drawn with known text, so the number of matches can be counted
 * from the string, and places follow from the start and pitch of the print. search_band gives
 * recognition the row limits it needs, and the later tests change one thing at a time in the
 * search: reused levels and verdicts, capacities, or a filter on boxes.
 */
#include "engine/text/network/font_detector.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "engine/imaging/bitonal/regions.h"
#include "engine/records/network_slots.h"
#include "engine/text/network/char_region.h"
#include "tests/engine/support/images.h"
#include "tests/support/drawn_glyphs.h"
#include "tests/support/text_renderer.h"

namespace eqpx {
namespace {

using namespace test_support;

cv::Mat white_page() { return {200, 900, CV_8UC1, cv::Scalar(255)}; }

// Each drawing forms one connected region, so regions.at(0) is the whole shape; the teeth of the
// comb are joined by its bar for that reason. The rule is accepted although it is thinner than
// min_side, and the speck is refused although it is about 9 pixels across.
TEST(CharRegion, AcceptsCharactersAndThinRulesAlone) {
  const struct {
    const char* what;
    void (*draw)(cv::Mat&);
    bool accepted;
  } cases[] = {
      {"ring",
       [](cv::Mat& m) {
         cv::circle(m, {50, 50}, 15, 0, 3);
       },
       true},
      {"long rule",
       [](cv::Mat& m) {
         cv::line(m, {9, 50}, {800, 50}, 0, 2);
       },
       true},
      {"upright oval",
       [](cv::Mat& m) {
         cv::ellipse(m, {50, 50}, {9, 28}, 0, 0, 360, 0, 2);
       },
       true},
      {"diagonal oval",
       [](cv::Mat& m) {
         cv::ellipse(m, {50, 50}, {9, 28}, 45, 0, 360, 0, 2);
       },
       false},
      {"diagonal stroke",
       [](cv::Mat& m) {
         cv::line(m, {9, 9}, {49, 49}, 0, 4);
       },
       false},
      {"solid block", [](cv::Mat& m) { m(cv::Rect(9, 9, 30, 30)) = 0; }, false},
      {"speck",
       [](cv::Mat& m) {
         cv::circle(m, {50, 50}, 4, 0, 1);
       },
       false},
      {"comb",
       [](cv::Mat& m) {
         for (int x = 10; x < 50; x += 8) m(cv::Rect(x, 10, 3, 30)) = 0;
         m(cv::Rect(10, 10, 35, 3)) = 0;
       },
       false},
  };
  for (const auto& test : cases) {
    cv::Mat page = white_page();
    test.draw(page);
    const Image image = to_bitonal(page);
    region_list_type regions;
    ASSERT_OK(find_connected_regions(image, regions));
    EXPECT_EQ(is_char_like_region({.min_side = 7}, image, regions.at(0)), test.accepted)
        << test.what;
  }
}

TEST(CharRegion, EnlargesSmallBoxesOfGrayAndColourImages) {
  cv::Mat colour(30, 30, CV_8UC3, cv::Scalar::all(255));
  colour.at<cv::Vec3b>(5, 6) = {0, 100, 0};
  const Image source = to_image(colour);
  Image cut;
  // The dark pixel weighs 4 * 100 = 400, which is below 6 * 67 = 402 but not below 6 * 66 = 396,
  // so it is ink at threshold 67 and paper at 66. The box of 2 by 1 pixels is enlarged threefold
  // to 6 by 3, and the one of 10 by 19 twofold to 20 by 38.
  ASSERT_OK(extract_text_line_image(source, {5, 5, 6, 5}, 67, cut));
  EXPECT_EQ(to_sketch(cut), Sketch(3, "...###"));
  ASSERT_OK(extract_text_line_image(source, {5, 5, 14, 23}, 66, cut));
  EXPECT_EQ(to_sketch(cut), Sketch(38, std::string(20, '.')));

  // Refused are a box 20 pixels wide, a box reaching past the 30 by 30 image, and a bitonal
  // source.
  EXPECT_EQ(extract_text_line_image(source, {0, 0, 19, 5}, 128, cut), Status::kImageParam);
  EXPECT_EQ(extract_text_line_image(source, {25, 25, 31, 29}, 128, cut), Status::kImageParam);
  EXPECT_EQ(extract_text_line_image(to_bitonal(white_page()), {0, 0, 5, 5}, 128, cut),
            Status::kImageParam);
}

TEST(FontDetector, InkLevelsCutJustAsTheColourRule) {
  // Every green value, with blue and red at the two ends and in between.
  cv::Mat colour(9, 256, CV_8UC3);
  for (int y = 0; y < colour.rows; ++y) {
    for (int x = 0; x < colour.cols; ++x) {
      // The nine rows pair blue and red values of 0, 127 and 255: for y / 3 = 2 the sum is 2 * 127
      // + 1 = 255.
      colour.at<cv::Vec3b>(y, x) = {uint8_t(y / 3 * 127 + y / 3 / 2), uint8_t(x),
                                    uint8_t(y % 3 * 127 + y % 3 / 2)};
    }
  }
  const Image levels = ink_levels(to_image(colour));
  ASSERT_EQ(levels.bits(), 8);
  for (int y = 0; y < colour.rows; ++y) {
    for (int x = 0; x < colour.cols; ++x) {
      const cv::Vec3b pixel = colour.at<cv::Vec3b>(y, x);
      for (int threshold = 0; threshold <= 256; ++threshold) {
        // A level equal to (blue + 4 * green + red) / 6, rounded down, meets this at every whole
        // threshold, since s / 6 rounded down is below t exactly when s is below 6 * t. Thresholds
        // 0 and 256 cover the cases of no ink and all ink.
        ASSERT_EQ(levels.row(y)[x] < threshold, pixel[0] + 4 * pixel[1] + pixel[2] < 6 * threshold)
            << x << "," << y << " at " << threshold;
      }
    }
  }
  cv::Mat gray;
  cv::extractChannel(colour, gray, 1);
  EXPECT_TRUE(same_pixels(to_mat(ink_levels(to_image(gray))), gray));
}

TEST(FontDetector, ScoresEachPictureOnce) {
  FontVerdicts verdicts;
  int judged = 0;
  const auto judge = [&](const CharGrid& grid) {
    ++judged;
    return FontVerdict{.first = {.best = grid[0]}};
  };
  CharGrid grid{};
  // The verdict on this blank grid looks like a default one, so only the final count of two shows
  // that it was really judged. The third request repeats the second grid and must not call judge
  // again.
  EXPECT_EQ(verdicts.of(grid, judge).first.best, 0);
  grid[0] = 7;
  EXPECT_EQ(verdicts.of(grid, judge).first.best, 7);
  EXPECT_EQ(verdicts.of(grid, judge).first.best, 7);
  EXPECT_EQ(judged, 2);
}

// Searches every row of the band up to column `end`.
FontMatches search_band(Image band, FontSearch search, int end = INT_MAX) {
  // Both vectors must live until recognition is done. The search is taken by value, so the
  // caller's own is not left referring to them.
  const std::vector<int> starts(band.height(), 0), ends(band.height(), end);
  search.row_starts = starts;
  search.row_ends = ends;
  FontMatches matches;
  EXPECT_OK(recognize_text_line(band, search, matches));
  return matches;
}

TEST(FontDetector, TellsACodeLineFromPrintAtAnyDepthSizeAndTurn) {
  const FontSearch search{.first = {char_slot::kMicrDetector}, .min_side = 5};
  for (int dpi : {150, 300}) {
    cv::Mat page = white_page(), colour, turned;
    stamp(page, draw_code_line("0234567890", dpi), {20, 140}, 0);
    draw_text(page, "Pay to the order of 2345", {20, 70}, {Face::kSans, dpi / 6});
    cv::cvtColor(page, colour, cv::COLOR_GRAY2BGR);
    cv::rotate(page, turned, cv::ROTATE_90_CLOCKWISE);
    // Ten matches are the ten digits of the code line, with none from the print above it. The same
    // must hold for bitonal, turned gray and colour input, at both resolutions.
    EXPECT_EQ(search_band(to_bitonal(page, dpi), search).first.size(), 10u);
    EXPECT_EQ(search_band(to_image(turned, dpi), search).first.size(), 10u);
    const FontMatches matches = search_band(to_image(colour, dpi), search);
    EXPECT_EQ(matches.first.size(), 10u);
    for (const FontMatch& match : matches.first) EXPECT_GE(match.box.top, 139);
    // Levels made once, and verdicts remembered from a first call, serve as well as fresh ones.
    const Image levels = ink_levels(to_image(colour, dpi));
    FontVerdicts verdicts;
    FontSearch reusing = search;
    reusing.levels = levels;
    reusing.verdicts = &verdicts;
    // The first call fills the verdicts and the second draws on them; boxes and margins must equal
    // the fresh search exactly.
    for (int call = 0; call < 2; ++call) {
      const FontMatches reused = search_band(to_image(colour, dpi), reusing);
      ASSERT_EQ(reused.first.size(), matches.first.size());
      for (size_t i = 0; i < reused.first.size(); ++i) {
        EXPECT_EQ(reused.first[i].box, matches.first[i].box);
        EXPECT_EQ(reused.first[i].margin, matches.first[i].margin);
      }
    }
  }
}

TEST(FontDetector, KeepsTwoListsWithinTheirRowsAndCapacities) {
  cv::Mat page = white_page();
  draw_text(page, "P<UTO<<4562", {20, 100}, {Face::kOcrB, 42, 30});
  FontSearch search{{char_slot::kOcrbDetector}, FontTest{char_slot::kChevronDetector}, 7};
  FontMatches matches = search_band(to_image(page), search);
  EXPECT_EQ(matches.first.size(), 11u);
  EXPECT_EQ(matches.second.size(), 3u);

  search.first.capacity = 2;
  // The limit lies four pitches of 30 after the start at 20, which leaves P<UT. The first list
  // could hold four but is capped at 2, and the second finds the one chevron.
  matches = search_band(to_image(page), search, 20 + 4 * 30);
  EXPECT_EQ(matches.first.size(), 2u);
  EXPECT_EQ(matches.second.size(), 1u);
}

TEST(FontDetector, ScoresOnlyForTheListsThatWantABox) {
  cv::Mat page = white_page();
  draw_text(page, "P<UTO<<4562", {20, 100}, {Face::kOcrB, 42, 30});
  FontSearch search{{char_slot::kOcrbDetector}, FontTest{char_slot::kChevronDetector}, 7};
  const FontMatches all = search_band(to_image(page), search);
  constexpr int kMiddle = 20 + 5 * 30;
  int asked = 0;
  search.wants = [&](const Rect& box) {
    // The count shows that the filter was really consulted. It keeps boxes from the sixth
    // character on for the first list and none for the second.
    ++asked;
    return FontWants{.first = box.left >= kMiddle, .second = false};
  };
  const FontMatches right_half = search_band(to_image(page), search);
  EXPECT_GT(asked, 0);
  EXPECT_TRUE(right_half.second.empty());
  std::vector<Rect> expected;
  for (const FontMatch& match : all.first) {
    if (match.box.left >= kMiddle) expected.push_back(match.box);
  }
  ASSERT_EQ(right_half.first.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(right_half.first[i].box, expected[i]);

  // With room for fewer matches than there are regions, a dropped match still takes a place.
  search.first.capacity = 3;
  asked = 0;
  const FontMatches capped = search_band(to_image(page), search);
  // The filter is still set but must not be asked here, and the result is the first three matches
  // of the unfiltered search, whichever side of kMiddle they lie on.
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(capped.first.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(capped.first[i].box, all.first[i].box);
}

}  // namespace
}  // namespace eqpx
