/*
 * Exercises the steps that build text lines from components: line statistics, pitch scores,
 * joining, growing along a baseline, taking in leftovers and trimming at the border. In the
 * fixture, component makes a solid region and a component that points to it, and line_of gathers
 * such components into a line and computes its statistics. The tests hand these to one step at a
 * time, often with values on either side of a limit, and read the lines or their members
 * afterwards.
 */
#include <gtest/gtest.h>

#include <deque>

#include "engine/records/settings/find_text_settings.h"
#include "engine/text/lines/baseline_search.h"
#include "engine/text/lines/leftovers.h"
#include "engine/text/lines/line_cleanup.h"
#include "engine/text/lines/line_scores.h"
#include "engine/text/lines/small_components.h"
#include "engine/text/lines/stroke_width.h"

namespace eqpx::textlines {
namespace {

// Components over solid boxes, numbered in the order they are made.
class LineCandidates : public testing::Test {
 protected:
  LineCandidates() { EXPECT_EQ(CFindText_LoadSettings(nullptr, Bag{}, settings), Status::kOk); }

  Component component(const Rect& box, int stroke_width = 0) {
    region_type& region = regions.emplace_back(region_type{box});
    region.index = static_cast<int>(regions.size()) - 1;
    region.pixel_count = static_cast<int>(box.area());
    for (int y = box.top; y <= box.bottom; ++y) {
      // One run for each row with both ends inclusive, so that the runs add up to pixel_count.
      region.runs.push_back({int16_t(y), int16_t(box.left), int16_t(box.right)});
    }
    return {box, &region, ComponentSize::kLarge, stroke_width};
  }

  LineCandidate line_of(std::initializer_list<Rect> boxes, int stroke_width = 0) {
    LineCandidate line;
    for (const Rect& box : boxes) line.attach(component(box, stroke_width));
    line.update_line_statistics(Axis::kHorizontal);
    return line;
  }

  find_text_settings_type settings{};
  // A deque, because components keep pointers to its elements: growth at the end leaves them in
  // place, which a vector does not promise.
  std::deque<region_type> regions;
};

TEST_F(LineCandidates, TakeTheMedianPenUnlessHairlinesOutvoteRealStrokes) {
  // Of three members the thinnest pen is expected: 3 for {3, 4, 5} and 1 for {1, 2, 2}. In {1, 1,
  // 6, 6} half the members have a pen of 1, and the 6 wins all the same.
  const struct {
    std::vector<int> widths;
    int expected;
  } cases[] = {
      {{1, 1, 1}, 1}, {{1, 2, 2}, 1}, {{2, 2, 2}, 2},    {{2, 2, 6}, 2},
      {{3, 4, 5}, 3}, {{4}, 4},       {{1, 1, 6, 6}, 6},
  };
  for (const auto& c : cases) {
    LineCandidate line;
    for (int i = 0; i < count_of(c.widths); ++i) {
      line.members.push_back(component({20 * i, 0, 20 * i + 9, 19}, c.widths[i]));
    }
    line.update_line_statistics(Axis::kHorizontal);
    EXPECT_EQ(line.stroke_width, c.expected) << testing::PrintToString(c.widths);
  }

  // Members of 3 x 3 pixels have no say: their pen of 7 is passed over and the line gets 1.
  LineCandidate specks = line_of({{0, 0, 2, 2}, {10, 0, 12, 2}}, 7);
  EXPECT_EQ(specks.stroke_width, 1);
  // The heights are 20, 20 and 8, and the low one does not count as a main member.
  const LineCandidate mixed = line_of({{0, 0, 9, 19}, {20, 5, 29, 24}, {40, 12, 49, 19}});
  EXPECT_EQ(mixed.char_height, 20);
  EXPECT_EQ(mixed.main_count, 2);
}

TEST_F(LineCandidates, ScoreTheirPitchOnlyWhereItCanBeMeasured) {
  // Boxes 20 wide start every 30 pixels: the even pitch scores 100 and the widths add up to 80.
  LineCandidate even =
      line_of({{0, 0, 19, 39}, {30, 0, 49, 39}, {60, 0, 79, 39}, {90, 0, 109, 39}});
  score_line_pitch(even, 10);
  EXPECT_EQ(even.pitch_score, 100);
  EXPECT_EQ(even.shape_score, 1);
  EXPECT_EQ(even.cluster_width_sum, 80);

  // Boxes 6 wide at a pitch of 8 are too cramped to measure, and the single box further down has
  // no pitch at all.
  LineCandidate cramped = line_of({{0, 0, 5, 39}, {8, 0, 13, 39}, {16, 0, 21, 39}});
  score_line_pitch(cramped, 10);
  EXPECT_EQ(cramped.pitch_score, kPitchNotMeasured);

  LineCandidate single = line_of({{0, 0, 19, 39}});
  score_line_pitch(single, 10);
  EXPECT_EQ(single.pitch_score, kPitchNotMeasured);
}

TEST_F(LineCandidates, JoinWhenOnTheSameRowsAndAlmostMeeting) {
  // The distances below are chosen around this setting: edges 9 apart join, edges 15 apart do not.
  ASSERT_EQ(settings.overlap_extra, 10);
  for (const auto& [gap, joined] : {std::pair(15, false), std::pair(9, true)}) {
    LineList lines = {line_of({{0, 0, 99, 29}}), line_of({{99 + gap, 0, 199 + gap, 29}})};
    join_overlapping_lines(lines, Axis::kHorizontal, settings);
    EXPECT_EQ(lines.size(), joined ? 1u : 2u) << gap;
  }
}

TEST_F(LineCandidates, GrowFromNeighboursOfLessThanTwiceEachOthersHeight) {
  for (const auto& [height, together] : {std::pair(19, true), std::pair(20, false)}) {
    // Both components stand on row 50. The first is 10 high, so 19 is still less than twice that
    // and 20 is not. A component that joins nothing comes out as a line of its own.
    BaselineSearch search({component({100, 41, 109, 50}), component({112, 51 - height, 121, 50})},
                          300, settings);
    LineList lines;
    search.collect_lines(1, lines);
    EXPECT_EQ(lines.size(), together ? 1u : 2u) << height;
  }
}

TEST_F(LineCandidates, LeftoversGoToTheCloserLineOfTheirPen) {
  // The stray is 40 pixels from either line, 200 to 240 and 260 to 300, so that the pens decide.
  const Component stray = component({240, 55, 260, 75});
  const int pen = estimate_stroke_width(*stray.region);
  const struct {
    int left_pen;
    int right_pen;
    int left_count;
    int right_count;
  } cases[] = {
      {pen, pen, 1, 2},          // A tie goes to the right.
      {pen, pen + 3, 2, 1},      // Too different a pen.
      {pen + 3, pen + 3, 1, 1},  // Neither.
  };
  for (const auto& c : cases) {
    PageLines lines;
    lines.horizontal = {line_of({{100, 40, 200, 90}}, c.left_pen),
                        line_of({{300, 40, 400, 90}}, c.right_pen)};
    // Regions are counted after the lines are made, so that id_count covers the index of each
    // region in use.
    Components components{.large = {stray}, .id_count = static_cast<int>(regions.size())};
    attach_leftover_components(components, Axis::kHorizontal, lines);
    EXPECT_EQ(lines.horizontal[0].members.size(), size_t(c.left_count));
    EXPECT_EQ(lines.horizontal[1].members.size(), size_t(c.right_count));
  }
}

TEST_F(LineCandidates, TakeAStrayOnlyWhenItLiesWithinTheirRows) {
  // Rows 0 to 29: a stray from row 10 is neither over the line nor under it.
  for (const auto& [bottom, taken] : {std::pair(29, true), std::pair(30, false)}) {
    LineList lines = {line_of({{0, 0, 9, 29}, {30, 0, 39, 29}})};
    // The stray stands in the gap between the two members, and just its bottom row changes from
    // case to case.
    const Component stray = component({15, 10, 20, bottom});
    Components components{.large = {stray}, .id_count = static_cast<int>(regions.size())};
    attach_small_components_exclusive(lines, components, 5);
    EXPECT_EQ(lines[0].members.size(), taken ? 3u : 2u) << bottom;
  }
}

TEST_F(LineCandidates, LoseThinSliversAtThePageBorder) {
  const Rect page{0, 0, 999, 999};
  // Slivers of 2 and 3 columns go, while one of 4 stays although it touches the border. The first
  // need not touch it: it starts one column in.
  for (const auto& [dot, kept] :
       {std::pair(Rect{1, 50, 2, 60}, false), std::pair(Rect{0, 50, 3, 60}, true),
        std::pair(Rect{997, 50, 999, 60}, false)}) {
    LineList lines = {line_of({dot, {10, 40, 30, 70}, {960, 40, 990, 70}})};
    trim_border_slivers(lines, Axis::kHorizontal, page);
    EXPECT_EQ(lines[0].members.size(), kept ? 3u : 2u);
  }
}

}  // namespace
}  // namespace eqpx::textlines
