/*
 * Checks the zone steps on small made-up profiles and pictures whose right answers can be worked
 * out by hand, from finding the extent of a line to turning a zone into black and white. Each test
 * builds its own input and passes it straight to the function under test, so the tests share no
 * state and can run in any order. The alignment and block tests work on bare profiles, while those
 * of emphasis, thresholds, bands and binarization go through images.
 */
#include <gmock/gmock.h>

#include <chrono>

#include "engine/core/bits.h"
#include "engine/zones/common/band_profiles.h"
#include "engine/zones/common/column_thresholds.h"
#include "engine/zones/common/ink_emphasis.h"
#include "engine/zones/common/line_alignment.h"
#include "engine/zones/common/zone_binarize.h"
#include "engine/zones/common/zone_block.h"
#include "engine/zones/common/zone_colour.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using testing::ElementsAre;

// A profile with ink, at `level`, over each [first, last] and nothing elsewhere.
Vector<int> runs_profile(int width, std::initializer_list<std::pair<int, int>> runs,
                         int level = 10) {
  Vector<int> profile(width, 0);
  for (const auto& [first, last] : runs) {
    // Both ends are inked, so {10, 30} fills 21 entries; `last` must stay below `width`, since
    // nothing here clips it.
    for (int x = first; x <= last; ++x) profile[x] = level;
  }
  return profile;
}

TEST(LineAlignment, FreeWidthMergesRunsCloserThanTheLimit) {
  const Vector<int> profile = runs_profile(100, {{10, 30}, {33, 60}});
  // The distance is counted from the end of one run to the start of the next, 33 - 30 = 3, not as
  // the 2 blank columns between. It is below 4, so the runs merge into 10 to 60; it is not below
  // 3, so they stay apart and the later, wider run is returned.
  for (const auto& [limit, end] : {std::pair{4, 60}, std::pair{3, 60}}) {
    const LineAlignment found = search_zone_line_alignment(
        profile, {.line_height = 20, .gap_limit = limit, .expected_width = 5});
    EXPECT_EQ(found.starts[0], limit == 4 ? 10 : 33) << limit;
    EXPECT_EQ(found.ends[0], end);
  }
  const LineAlignment blank =
      search_zone_line_alignment(Vector<int>(50, 1), {.line_height = 20, .gap_limit = 4});
  EXPECT_EQ(blank.starts[0], 0);
  EXPECT_EQ(blank.ends[0], 49);
  EXPECT_EQ(blank.score, 0);
}

TEST(LineAlignment, FixedGroupsSkipSpecksAndKeepTheFirstOfEqualFits) {
  const int widths[] = {20, 20, 40}, gaps[] = {10, 10};
  // Widths are end minus start, 20, 20 and 40, with 10 from each end to the next start. The speck
  // at 24 to 25 lies in the first gap and has to be passed over for the score to reach 0.
  const Vector<int> profile = runs_profile(120, {{0, 20}, {24, 25}, {30, 50}, {60, 100}});
  const LineAlignment found = search_zone_line_alignment(profile, {.line_height = 20,
                                                                   .expected_width = 100,
                                                                   .group_widths = widths,
                                                                   .group_gaps = gaps,
                                                                   .group_count = 3});
  EXPECT_EQ(found.score, 0);
  EXPECT_THAT(std::span(found.starts).first(3), ElementsAre(0, 30, 60));
  EXPECT_THAT(std::span(found.ends).first(3), ElementsAre(20, 50, 100));

  const LineAlignment too_many = search_zone_line_alignment(
      profile, {.line_height = 20, .expected_width = 100, .group_count = 11});
  EXPECT_EQ(too_many.score, kRejectedScore);
  EXPECT_THAT(too_many.starts, testing::Each(0));
  EXPECT_THAT(too_many.ends, testing::Each(20));
}

// Ten groups over sixty runs: every assignment is far too many to try one by one.
TEST(LineAlignment, ManyRunsAndGroupsFinishAtOnce) {
  Vector<int> profile(700, 0);
  for (int run = 0; run < 60; ++run) {
    for (int x = run * 11; x < run * 11 + 6; ++x) profile[x] = 9;
  }
  const Vector<int> widths(10, 27), gaps(9, 6);
  // Taken after the profile is built, so that only the search counts towards the second allowed.
  const auto start = std::chrono::steady_clock::now();
  // Ten groups of 27 with nine gaps of 6 span 324 columns, not the 300 expected, yet the score
  // must still be 0.
  const LineAlignment found = search_zone_line_alignment(profile, {.line_height = 20,
                                                                   .expected_width = 300,
                                                                   .group_widths = widths,
                                                                   .group_gaps = gaps,
                                                                   .group_count = 10});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(found.score, 0);  // Three runs a group: 5 + 11 + 11 wide, 6 apart.
  EXPECT_EQ(found.starts[1] - found.starts[0], 33);
}

TEST(ZoneColour, MatchesTheWantedInksOnly) {
  const ZoneColorFlags all = {true, true, true, true};
  // Bytes are in blue, green, red order. The first pixel comes back in the last case with red
  // wanted, where it must not match.
  const std::tuple<std::array<uint8_t, 3>, int, bool> cases[] = {
      {{200, 100, 50}, kBlueZoneColor, true},     {{60, 60, 200}, kRedZoneColor, true},
      {{150, 40, 150}, kRedZoneColor, true},      {{50, 200, 60}, kGreenZoneColor, true},
      {{120, 120, 120}, kNeutralZoneColor, true}, {{100, 110, 170}, kRedZoneColor, true},
      {{200, 100, 50}, kRedZoneColor, false}};
  for (const auto& [bgr, color, expected] : cases) {
    EXPECT_EQ(match_zone_colour(bgr.data(), single_color_flag(color)), expected) << color;
  }
  const uint8_t teal[] = {30, 120, 100};
  EXPECT_FALSE(match_zone_colour(teal, all));
  EXPECT_FALSE(match_zone_colour(teal, ZoneColorFlags{}));
}

TEST(ZoneBlock, FindsStrongEdgesAndFallsBackToTheWholeZone) {
  const Vector<int> zero(60, 0);
  const TextBlock none = find_zone_text_block(zero, zero, zero, 20, 8);
  EXPECT_EQ(none.top, 0);
  EXPECT_EQ(none.bottom, 59);
  EXPECT_FALSE(none.top_found || none.bottom_found);

  Vector<int> top(60, 0), bottom(60, 0), ink(60, 0);
  // One strong row in each edge profile is enough: the block takes those rows, 19 and 40, as its
  // limits, although the ink only starts at 20.
  top[19] = 30, bottom[40] = 30;
  for (int r = 20; r <= 40; ++r) ink[r] = 50;
  const TextBlock block = find_zone_text_block(top, bottom, ink, 21, 8);
  // The rows just inside the last strong edges.
  EXPECT_EQ(block.top, 19);
  EXPECT_EQ(block.bottom, 40);
  EXPECT_TRUE(block.top_found && block.bottom_found);
}

TEST(InkEmphasis, DarkensTheInkByItsShare) {
  Image pixel = make_image({1, 1, 24, 3, 300, 300});
  std::fill_n(pixel.row(0), 3, uint8_t{100});
  // Equal channels keep the plain grey at 100 in both cases; a share of 100 darkens the emphasised
  // copy by a fifth, to 80, and a share of 0 leaves it alone.
  for (const auto& [percent, expected] : {std::pair{100, 80}, std::pair{0, 100}}) {
    Image plain, emphasised;
    ASSERT_OK(convert_to_gray_with_ink_emphasis(&plain, &emphasised, pixel,
                                                choose_ink_emphasis(0, 0, 0, percent)));
    EXPECT_EQ(plain.row(0)[0], 100);
    EXPECT_EQ(emphasised.row(0)[0], expected);
  }
  EXPECT_EQ(convert_to_gray_with_ink_emphasis(nullptr, nullptr, pixel, {}),
            Status::kImageProcessing);
  // Medians that contradict each other give no weight below 1.
  const ink_emphasis_type odd = choose_ink_emphasis(3, -30, 5, 0);
  EXPECT_GE(std::min({odd.weight_r, odd.weight_g, odd.weight_b}), 1);
  EXPECT_EQ(choose_ink_emphasis(40, 50, 5, 0).mode, static_cast<int>(InkMode::kRed));
  EXPECT_EQ(choose_ink_emphasis(0, -40, -40, 0).mode, static_cast<int>(InkMode::kBlue));
}

TEST(ColumnThresholds, AreCappedAndEndOnAnyImage) {
  // A uniform image gives its own level, 90, in each column, even when only 3 wide; a single row
  // gives 0. Both buffers hold one entry for each column.
  for (const auto& [width, height] : {std::pair{60, 20}, std::pair{3, 5}, std::pair{40, 1}}) {
    Image image = make_image({width, height, 8, 1, 300, 300}, 90);
    Vector<uint8_t> work(width), thresholds(width);
    adaptive_column_thresholds(5, work, thresholds, image);
    EXPECT_THAT(thresholds, testing::Each(height == 1 ? 0 : 90)) << width;
  }
}

TEST(BandProfiles, SumDarknessAndHonourTheMask) {
  Image image = make_image({8, 30, 8, 1, 300, 300}, 255);
  for (int y = 10; y <= 19; ++y) image.row(y)[3] = 0;
  // Row 20 lies just past the band, which takes in both 10 and 19; counting it would give 11 *
  // 255.
  image.row(20)[3] = 0;
  Image mask = make_image(image.format(), 0);
  const ColumnProfile plain = skewed_band_column_profile(10, 19, 0, image, {}, MaskUse::kPlain);
  EXPECT_EQ(plain.raw[3], 10 * 255);
  mask.row(10)[3] = 0x88, mask.row(11)[3] = 0x84;
  const ColumnProfile flagged =
      skewed_band_column_profile(10, 19, 0, image, mask, MaskUse::kFlagged);
  // Eight unmarked rows count in full, 2040, and the two marked ones add only 63 between them, a
  // quarter of 255 rounded down.
  EXPECT_EQ(flagged.raw[3], 8 * 255 + 255 / 4);
}

}  // namespace
}  // namespace eqpx

namespace eqpx {
namespace {

TEST(ZoneBinarization, FollowsTheZonesMethod) {
  // Dark strokes on a ground that brightens from left to right.
  Image zone = make_image({120, 30, 8, 1, 300, 300});
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool stroke = y >= 8 && y < 22 && x % 20 < 4;
      // The ground runs from 140 to 199 and the strokes stay at 40. Column 41 falls in the stroke
      // at 40 to 43, so it is ink in row 15 but ground in row 2, above the strokes; column 50 is
      // ground.
      zone.row(y)[x] = static_cast<uint8_t>(stroke ? 40 : 140 + x / 2);
    }
  }
  text_line_type line;
  Image out;
  // Run while `out` is still untouched, so an empty image afterwards shows that method 9 reports
  // success without writing one.
  EXPECT_EQ(binarize_and_recognize_zone({.method = 9}, line, out, zone), Status::kOk);
  EXPECT_TRUE(out.empty());
  const Image colour = make_image({20, 20, 24, 3, 300, 300}, 128);
  EXPECT_EQ(binarize_and_recognize_zone({.method = 7}, line, out, colour), Status::kBadChannel);

  for (int method : {7, 13}) {
    ASSERT_OK(binarize_and_recognize_zone({.method = method}, line, out, zone));
    ASSERT_TRUE(out.is_bitonal());
    EXPECT_FALSE(is_white(out.row(15), 41)) << method;
    EXPECT_TRUE(is_white(out.row(15), 50)) << method;
    EXPECT_TRUE(is_white(out.row(2), 41)) << method;
  }
}

}  // namespace
}  // namespace eqpx
