/*
 * Checks two steps that work on regions of a page: blanking zones out of a bitonal image, and
 * trimming or dropping text lines by a region of interest. The first is judged by counting black
 * pixels in and around the blanked box. The second starts from a line of three words, whose text,
 * marks, confidences and corners must stay in step.
 */
#include <gmock/gmock.h>

#include "engine/core/bits.h"
#include "engine/imaging/measure/counts.h"
#include "engine/text/lines/blank_out_zones.h"
#include "engine/text/lines/roi_filter.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

// At 500 dpi the zones' units are pixels.
TEST(BlankOutZones, SnapEachEdgeToTheEmptiestCorridorAndLeaveAnOutline) {
  Image page = make_image({300, 200, 1, 1, 500, 500}, kBlack);
  bitonal_fill_rect(page, {34, 0, 43, 199}, true);
  bitonal_fill_rect(page, {0, 156, 299, 165}, true);
  const blank_out_zone_type zone{.box = {.left = 50, .right = 250, .top = 50, .bottom = 150},
                                 .range = {.left = 20, .right = 10, .top = 0, .bottom = 20},
                                 .margin = {.left = 10, .right = 0, .top = 10, .bottom = 10}};
  apply_blank_out_zones(page, {&zone, 1});

  // The left edge moves from 50 to 38, amid the white columns 34 to 43, and the bottom from 150 to
  // 161, amid the white rows 156 to 165. The top has no range and stays. The right edge has no
  // white column in reach and ends at 240, the inner end of its range.
  const Rect blanked{38, 50, 240, 161};
  const Rect outline = blanked.widened(1, 1);
  EXPECT_EQ(count_black_in_area(page, blanked), 0);
  // Column 37 and row 162 run through the white corridors, so a full ring of 634 black pixels
  // shows that the outline is drawn.
  EXPECT_EQ(count_black_in_area(page, outline), outline.area() - blanked.area());
}

// "one two six", each character 10 pixels wide and with its index as confidence.
text_line_list_type three_words() {
  text_line_type line{.corners = upright_tetragon(0, 0, 109, 20)};
  for (char c : std::string_view("one two six")) line.append_char(c, count_of(line.text), c);
  for (int offset : {0, 4, 8}) {
    line.words.push_back({upright_tetragon(10 * offset, 0, 10 * offset + 29, 20), offset, 3});
  }
  return {.lines = {line}};
}

TEST(RoiFilter, TrimsTextMarksAndConfidencesAlike) {
  struct Case {
    double roi_left, roi_right;
    const char* text;
    double left, right;
  };
  // A word that the region touches is kept whole: 45 to 60 gives "two" at 40 to 69. A region that
  // touches no word empties the text but leaves the line and its corners.
  for (const Case& c : {Case{45, 60, "two", 40, 69}, Case{45, 200, "two six", 40, 109},
                        Case{-5, 60, "one two", 0, 69}, Case{300, 400, "", 0, 109}}) {
    text_line_list_type list = three_words();
    filter_text_lines_by_roi(RoiFilter::kTrimWords,
                             upright_tetragon(c.roi_left, -5, c.roi_right, 30), list);
    const text_line_type& line = list.lines.at(0);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.char_marks, c.text);
    EXPECT_EQ(line.corners.top_left.x, c.left);
    EXPECT_EQ(line.corners.bottom_right.x, c.right);
    if (line.text.empty()) continue;
    // When "two" comes first, the line starts at 40 and its first confidence is 4, the character's
    // index in the full text. The word's own offset moves from 4 to 0.
    EXPECT_EQ(line.char_conf.front(), c.left / 10);
    EXPECT_EQ(line.words.front().text_offset, 0);
  }
}

TEST(RoiFilter, DropsOnlyLinesThatMissTheRegion) {
  text_line_list_type list = three_words();
  list.lines.push_back({.corners = upright_tetragon(0, 50, 109, 70)});
  // The region meets the first line in columns 100 to 109, which is enough to keep its whole text.
  // The second line starts at row 50, below the region.
  filter_text_lines_by_roi(RoiFilter::kDropLines, upright_tetragon(100, 10, 200, 30), list);
  ASSERT_EQ(list.lines.size(), 1u);
  EXPECT_EQ(list.lines[0].text, "one two six");
}

}  // namespace
}  // namespace eqpx
