/*
 * Draws pages of text, runs the line finder on them and compares the boxes it lists with the boxes
 * drawn. In the fixture, write and stamp_row put ink on the page and return its box with inclusive
 * corners; find thresholds the page, passes the shared list in and reads the boxes back out of it.
 * That list is input as well as output, so lines put there by a test or left by the last run reach
 * the next one. The last two tests cover the mask made for binarisation and the stroke width.
 */
#include "engine/text/lines/find_text_lines.h"

#include <gmock/gmock.h>

#include <opencv2/imgproc.hpp>

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/measure/counts.h"
#include "engine/text/lines/stroke_width.h"
#include "engine/text/lines/text_mask.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"

namespace eqpx {
namespace {

using namespace test_support;
using testing::ElementsAre;
using testing::ElementsAreArray;

// OpenCV's br is one past the box, while the engine's right and bottom lie inside it: 16 pixels
// from 50 end at 65.
Rect to_rect(const cv::Rect& r) { return {r.x, r.y, r.br().x - 1, r.br().y - 1}; }

class FindTextLines : public testing::Test {
 protected:
  FindTextLines() {
    EXPECT_EQ(CFindText_LoadSettings(nullptr, Bag{}, settings), Status::kOk);
    settings.find_mp_lines = true;
  }

  // Returns the box of the ink as it is after thresholding.
  Rect write(std::string_view text, cv::Point origin, const TextStyle& style = {}) {
    // Comparing the thresholded page before and after leaves earlier ink out, and works for light
    // ink on black as well as for dark on white.
    const cv::Mat before = page.clone();
    draw_text(page, text, origin, style);
    return to_rect(cv::boundingRect((page < 128) != (before < 128)));
  }

  // A row of hollow characters, 16 x 24 pixels at a pitch of 22.
  Rect stamp_row(cv::Point top_left, int count) {
    for (int i = 0; i < count; ++i) {
      page(cv::Rect(top_left.x + 22 * i, top_left.y, 16, 24)) = 0;
      // Clearing the inside leaves a frame with a pen of 3 pixels on all four sides.
      page(cv::Rect(top_left.x + 22 * i + 3, top_left.y + 3, 10, 18)) = 255;
    }
    // The last character starts at 22 * (count - 1) and is 16 wide, hence the -7: ten characters
    // from 50 end at 263.
    return {top_left.x, top_left.y, top_left.x + 22 * count - 7, top_left.y + 23};
  }

  std::vector<Rect> find(const TextMarks& marks = {}) {
    EXPECT_EQ(find_text_lines(to_bitonal(page), settings, list, marks), Status::kOk);
    std::vector<Rect> boxes;
    for (const text_line_type& line : list.lines) {
      const tetragon_type& t = line.corners;
      boxes.push_back({truncate(t.top_left.x), truncate(t.top_left.y), truncate(t.bottom_right.x),
                       truncate(t.bottom_right.y)});
    }
    return boxes;
  }

  cv::Mat page{700, 1100, CV_8UC1, cv::Scalar(255)};
  find_text_settings_type settings{};
  text_line_list_type list;
};

TEST_F(FindTextLines, FindsWholeLinesWithTheirMarksInAnyQuarterTurn) {
  const std::vector<Rect> lines = {write("The quick brown fox, it is said,", {60, 100}),
                                   write("jumps over 12 lazy dogs.", {60, 175}),
                                   write("Nobody minds it in the least!", {60, 250})};
  Image mask;
  EXPECT_THAT(find({.mask = &mask}), ElementsAreArray(lines));
  EXPECT_TRUE(same_pixels(to_mat(mask), page >= 128));
  EXPECT_TRUE(list.done);

  for (int turns = 1; turns < 4; ++turns) {
    cv::rotate(page.clone(), page, cv::ROTATE_90_CLOCKWISE);
    // The turns add up from round to round. The list still holds the lines of the last run, and
    // they must be replaced, not added to.
    ASSERT_EQ(find({.mask = &mask}).size(), 3u) << turns;
    EXPECT_EQ(list.lines[0].direction,
              turns % 2 ? LineDirection::kVertical : LineDirection::kHorizontal);
    EXPECT_TRUE(same_pixels(to_mat(mask), page >= 128)) << turns;
  }
}

TEST_F(FindTextLines, ListsLightTextAfterDarkAndOnlyOnRequest) {
  page(cv::Rect(0, 0, 1100, 200)) = 0;
  const Rect light = write("Light words come first", {60, 100}, {.ink = cv::Scalar::all(255)});
  const Rect dark = write("Dark words stand below", {60, 400});
  EXPECT_THAT(find(), testing::Contains(dark));
  EXPECT_THAT(find(), testing::Not(testing::Contains(light)));

  settings.find_inverted_text = true;
  const std::vector<Rect> boxes = find();
  const auto at = std::ranges::find(boxes, light);
  ASSERT_NE(at, boxes.end());
  // A dark line that is missing would give end(), which does not come before at, so this also
  // checks that it is listed.
  EXPECT_LT(std::ranges::find(boxes, dark), at);
  EXPECT_TRUE(list.lines[at - boxes.begin()].inverted);
}

TEST_F(FindTextLines, KeepsAShortLineOnlyInTheRowsOfALongOne) {
  const Rect long_line = stamp_row({50, 100}, 10);
  const Rect beside = stamp_row({700, 100}, 2);
  // Two characters alone in their rows are dropped, though the same two beside the long line are
  // kept.
  stamp_row({700, 400}, 2);
  EXPECT_THAT(find(), ElementsAre(long_line, beside));
}

TEST_F(FindTextLines, BreaksLinesAtWideGapsAndWordsAtNarrowOnes) {
  const Rect first = stamp_row({50, 100}, 4);
  // Characters of a row stand 6 blank columns apart. This gap is 15 wide and the next one 39: with
  // break_on_gaps set, the first parts words and the second parts lines.
  const Rect second = stamp_row({first.right + 16, 100}, 3);
  const Rect third = stamp_row({second.right + 40, 100}, 5);
  EXPECT_THAT(find(), ElementsAre(first.united_with(third)));
  EXPECT_TRUE(list.lines[0].words.empty());

  settings.break_on_gaps = true;
  EXPECT_THAT(find(), ElementsAre(first.united_with(second), third));
  const auto& words = list.lines[0].words;
  ASSERT_EQ(words.size(), 2u);
  // A word's right corner is one past its last pixel, but its left corner lies on its first.
  EXPECT_EQ(words[0].corners.top_right.x, first.right + 1);
  EXPECT_EQ(words[1].corners.top_left.x, second.left);
  EXPECT_EQ(list.lines[0].stroke_width, 3);
}

TEST_F(FindTextLines, GivesAMarkBetweenTwoLinesToTheCloserOne) {
  const Rect upper = stamp_row({50, 100}, 8);
  Rect lower = stamp_row({50, 132}, 8);
  // The mark fills rows 127 to 129. That leaves three blank rows below the upper line and two
  // above the lower one, whose box therefore has to grow up to 127.
  page(cv::Rect(78, 127, 5, 3)) = 0;
  lower.top = 127;
  for (bool diacritics : {false, true}) {
    settings.check_for_diacritics = diacritics;
    settings.direction = 1;
    EXPECT_THAT(find(), ElementsAre(upper, lower)) << diacritics;
  }
}

TEST_F(FindTextLines, KeepsCodeAndMrzLinesAndDropsTextInsideACodeLine) {
  const Rect text = stamp_row({50, 100}, 10);
  const Rect code = stamp_row({50, 500}, 10).widened(5, 5);
  const Rect mrz{50, 600, 900, 640};
  // Of the lines handed in, the stale one must go and the other two must stay, after the text that
  // is found. The characters at row 500 lie inside the code line's box and must not come back as a
  // line.
  list.lines = {{.label = "stale"},
                {.corners = corners_of(mrz), .kind = LineKind::kMrz},
                {.label = String(kCodeLineLabel), .corners = corners_of(code)}};
  list.lines[2].text = "C123456780C 1234567P 0101";  // Far more entries than it holds, as boxes.
  Image index = make_image({1100, 700}, kWhite);
  EXPECT_THAT(find({.index_image = index, .component_label = 8}), ElementsAre(text, mrz, code));
  EXPECT_EQ(index.row(100)[50], 8);
}

TEST_F(FindTextLines, PaintsTheListedCharactersOfACodeLineWithoutSearching) {
  stamp_row({50, 100}, 3);
  settings.find_mp_lines = false;
  const uint8_t boxes[] = {0, 2,                                //
                           0, 50, 0, 100, 0, 65, 9, 0,   0,     // Reaches far below the page.
                           0, 72, 0, 100, 0, 87, 0, 123, 255};  // Unused.
  list.lines = {{.label = String(kCodeLineLabel), .text = String(boxes, std::end(boxes))}};
  Image mask;
  find({.mask = &mask});
  // One of the three characters is painted, and just its ink: 384 pixels less a hollow of 180
  // leave 204.
  EXPECT_EQ(count_black_in_area(mask, mask.bounds()), 16 * 24 - 10 * 18);
}

TEST_F(FindTextLines, SurvivesOddPages) {
  settings.find_inverted_text = settings.break_on_gaps = true;
  // With one component enough for a line, the solid black page below could pass for one, yet it
  // must leave the list empty.
  settings.min_comps_for_line = 1;
  for (const ImageFormat format : {ImageFormat{24, 24, 1, 1, 1, 1},
                                   {900, 24, 1, 1, 3000, 3000},
                                   {24, 900, 1, 1, 72, 72},
                                   {500, 400, 1, 1, 200, 100}}) {
    for (bool diacritics : {false, true}) {
      settings.check_for_diacritics = diacritics;
      EXPECT_EQ(find_text_lines(random_image(format), settings, list), Status::kOk);
    }
    EXPECT_EQ(find_text_lines(make_image(format, kBlack), settings, list), Status::kOk);
    EXPECT_TRUE(list.lines.empty());
  }
}

TEST_F(FindTextLines, TheBinarisersMaskHoldsLinesButNoStrays) {
  stamp_row({50, 100}, 10);
  // Cloned before the strays are drawn: the short row and the long thin bar must both be missing
  // from the mask.
  const cv::Mat text_only = page.clone();
  stamp_row({600, 400}, 2);
  page(cv::Rect(30, 600, 900, 2)) = 0;
  const Image image = to_bitonal(page);
  region_list_type regions;
  ASSERT_OK(find_connected_regions(image, regions));
  EXPECT_TRUE(same_pixels(to_mat(find_text_lines_for_binarization(image, regions, 14, settings)),
                          text_only));
}

TEST(StrokeWidth, IsThePensWidthForABoxAndForARegion) {
  for (int pen : {1, 3, 8}) {
    Image image = make_image({120, 120, 1}, kWhite);
    bitonal_fill_rect(image, {10, 10, 109, 109}, false);
    // A pen of 3 clears 13 to 106 and so leaves a square ring 3 pixels thick.
    bitonal_fill_rect(image, Rect{10, 10, 109, 109}.widened(-pen, -pen), true);
    region_list_type regions;
    ASSERT_OK(find_connected_regions(image, regions));
    EXPECT_EQ(estimate_stroke_width(regions[0]), pen);
    // This call returns the pen and also blanks the region in the image, so the two checks after
    // it see a blank image, for which the estimate is 1.
    EXPECT_EQ(blank_text_line_area(image, regions[0]), pen);
    EXPECT_EQ(count_black_in_area(image, image.bounds()), 0);
    EXPECT_EQ(estimate_stroke_width(image, image.bounds()), 1);
  }
}

}  // namespace
}  // namespace eqpx
