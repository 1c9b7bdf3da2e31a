/*
 * Checks how the reading direction of a page is found, from the vote table up to both sides of a
 * sheet. Rendered pages are turned clockwise by a known number of quarters, and TextDirection has
 * the same numbering, so the number of turns is the expected result. Each test gets its own
 * fixture with freshly loaded settings, which it may change without affecting the others.
 */
#include "engine/text/orientation/text_orientation.h"

#include <gmock/gmock.h>

#include <opencv2/imgproc.hpp>

#include "engine/imaging/bitonal/regions.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"

namespace eqpx {
namespace {

using namespace test_support;
using enum TextDirection;

class Orientation : public testing::Test {
 protected:
  Orientation() { EXPECT_EQ(CAOrient_LoadSettings(nullptr, Bag{}, settings), Status::kOk); }

  static cv::Mat gray(const cv::Mat& color) {
    cv::Mat mat;
    cv::cvtColor(color, mat, cv::COLOR_BGR2GRAY);
    return mat;
  }
  static cv::Mat turned(cv::Mat mat, int clockwise_turns) {
    // The clone keeps source and destination apart, as both would otherwise be the same pixels.
    for (int i = 0; i < clockwise_turns; ++i) cv::rotate(mat.clone(), mat, cv::ROTATE_90_CLOCKWISE);
    return mat;
  }

  TextOrientation detect(const cv::Mat& mat, std::optional<tetragon_type> outline = {}) {
    const Image page = to_bitonal(mat);
    TextOrientation result;
    EXPECT_EQ(detect_side_orientation({page, outline.value_or(corners_of(page.bounds())), settings},
                                      result),
              Status::kOk);
    return result;
  }

  const cv::Mat latin = gray(render_prose_page({1200, 800}));
  orientation_settings_type settings{};
};

TEST_F(Orientation, ChoosesTheScriptWhoseVotesAgreeBest) {
  struct Case {
    DirectionVotes latin, korean;
    std::optional<Script> script;
    int direction;
    bool confident;
  };
  // Votes are listed by direction, so 0 and 2 are opposite and 1 is across from both. With 10
  // against 7 the cross share is exactly 70 percent and already too much, while 6 of 8 opposite
  // votes, 75 percent, still pass. In the last case Korean wins with fewer votes because its
  // rivals have 10 percent, against 30 for Latin.
  const Case cases[] = {
      {{}, {}, {}, 0, false},
      {{}, {10, 0, 0, 0}, kKorean, 0, true},
      {{}, {10, 7, 0, 0}, kKorean, 0, false},          // Korean's cross limit is 70 percent,
      {{}, {0, 8, 0, 6}, kKorean, 1, true},            // and 75 percent may be opposite.
      {{0, 0, 5, 5}, {0, 4, 0, 0}, kLatin, 2, false},  // Too few: the larger count wins,
      {{0, 7, 0, 0}, {8, 0, 5, 0}, kKorean, 0, true},  // but never against enough.
      {{30, 0, 9, 0}, {0, 10, 1, 0}, kKorean, 1, true},
  };
  for (const Case& c : cases) {
    VoteTable table{};
    table[kLatin] = c.latin;
    table[kKorean] = c.korean;
    const OrientationDecision decision = decide_orientation(table, settings);
    EXPECT_EQ(std::tuple(decision.script, decision.direction(), decision.confident),
              std::tuple(c.script, c.direction, c.confident))
        << "case " << &c - cases;
  }
}

TEST_F(Orientation, FindsEachTurnOfDarkLightAndCyrillicText) {
  const Lines russian(8, "Съешь же ещё этих мягких французских булок");
  const cv::Mat cyrillic = gray(render_text_page(russian, {1400, 800}, {.face = Face::kCyrillic}));
  for (const cv::Mat& page : {latin, cv::Mat(~latin), cyrillic}) {
    for (int turns = 0; turns < 4; ++turns) {
      const TextOrientation result = detect(turned(page, turns));
      EXPECT_EQ(result.direction, static_cast<TextDirection>(turns));
      EXPECT_GT(result.confidence, 60);
    }
  }
}

TEST_F(Orientation, IgnoresTextOutsideTheOutline) {
  cv::Mat both;
  // The right half is upside down, so the answer depends on which half the outline takes in.
  cv::hconcat(latin, turned(latin, 2), both);
  EXPECT_EQ(detect(both, upright_tetragon(0, 0, 1199, 799)).direction, kUp);
  EXPECT_EQ(detect(both, upright_tetragon(1200, 0, 2399, 799)).direction, kDown);
}

TEST_F(Orientation, ABlankSideBorrowsTheOthersDirectionMirrored) {
  const Image text = to_bitonal(turned(latin, 1));
  const Image blank = make_image(text.format(), kWhite);
  const tetragon_type outline = corners_of(text.bounds());
  TextOrientation front;
  TextOrientation back;
  ASSERT_OK(
      detect_text_orientation({blank, outline, settings}, {text, outline, settings}, front, back));
  // A sheet turned over swaps left and right, so text facing right on the back implies left on the
  // blank front, with the same confidence.
  EXPECT_EQ(back.direction, kRight);
  EXPECT_EQ(front.direction, kLeft);
  EXPECT_EQ(front.confidence, back.confidence);

  settings.speed_accuracy = 0;
  EXPECT_EQ(detect_side_orientation({text, outline, settings}, front), Status::kBadSpeedAccuracy);
}

TEST_F(Orientation, SamplesReachEveryRegionWhenTheirCountIsAMultipleOfTheStride) {
  const Image page = to_bitonal(latin);
  region_list_type regions;
  ASSERT_OK(find_connected_regions(page, regions));
  Image samples;
  int all = 0;
  int padded = 0;
  // The limit is set far above the number of regions on the page, so that reaching it does not end
  // the sampling early.
  settings.min_acceptance_count = 10000;
  ASSERT_OK(recognize_orientation_samples(page, regions, settings, samples, all));
  // Growing the list to 1994 adds empty regions behind the real ones. Steps of 997 through 1994
  // places would come back to the start after two, so an equal count shows that each real region
  // is still reached and that the empty ones add no samples.
  regions.resize(2 * 997);
  ASSERT_OK(recognize_orientation_samples(page, regions, settings, samples, padded));
  EXPECT_GT(all, 100);
  EXPECT_EQ(padded, all);
}

}  // namespace
}  // namespace eqpx
