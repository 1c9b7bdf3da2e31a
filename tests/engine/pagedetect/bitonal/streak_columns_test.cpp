/*
 * Checks which columns of a bitonal scan are reported as streaks, and that comparison with the
 * grey input can withdraw them. Scenes are drawn line by line, and the results are reduced to
 * pairs of column and kind.
 */
#include "engine/pagedetect/bitonal/streak_columns.h"

#include <gtest/gtest.h>

#include "tests/engine/support/images.h"

namespace eqpx::pagedetect {
namespace {

using Found = std::vector<std::pair<int, StreakKind>>;

// Without an input image the verification is skipped and the raw findings are returned.
Found streaks_of(const cv::Mat& bitonal, const cv::Mat& input = {}) {
  const Image image = test_support::to_bitonal(bitonal);
  Vector<streak_column_type> streaks;
  EXPECT_OK(find_streak_columns(image, 10, streaks));
  if (!input.empty()) verify_streak_columns(image, test_support::to_image(input), 16, 10, streaks);
  Found found;
  for (const streak_column_type& streak : streaks) found.emplace_back(streak.column, streak.kind);
  return found;
}

TEST(StreakColumns, ThinLinesCountAndWideOnesDoNot) {
  cv::Mat scan(700, 200, CV_8UC1, 255);
  scan.col(20) = 0;
  // Two adjacent columns are reported one by one; the three at 60 to 62 are too wide and do not
  // appear.
  scan.colRange(40, 42) = 0;
  scan.colRange(60, 63) = 0;
  // Nine dashes of 10 rows with gaps of 10, from row 210 to 379.
  for (int y = 210; y < 390; y += 20) scan(cv::Rect(80, y, 1, 10)) = 0;
  // This block is too wide to count and serves as the dark ground for the white line at column
  // 150.
  scan.colRange(120, 200) = 0;
  scan(cv::Rect(150, 5, 1, 690)) = 255;
  EXPECT_EQ(streaks_of(scan), (Found{{20, StreakKind::kDarkLine},
                                     {40, StreakKind::kDarkLine},
                                     {41, StreakKind::kDarkLine},
                                     {80, StreakKind::kDashed},
                                     {150, StreakKind::kThinWhite}}));
  EXPECT_EQ(streaks_of(scan.rowRange(0, 30)).size(), 0u);  // Shorter than its first segment.
}

TEST(StreakColumns, ALineOfOneColourBesideOneOfTheOtherIsOneStreak) {
  cv::Mat scan(700, 100, CV_8UC1, cv::Scalar(0));
  scan(cv::Rect(50, 5, 1, 690)) = 255;
  EXPECT_EQ(streaks_of(scan), (Found{{50, StreakKind::kThinWhite}}));
  scan(cv::Rect(52, 5, 48, 690)) = 255;  // Leaves a dark line beside the white one.
  EXPECT_EQ(streaks_of(scan), (Found{{51, StreakKind::kDarkLine}}));
}

TEST(StreakColumns, TheEdgeOfAPageIsNoStreak) {
  cv::Mat scan(700, 100, CV_8UC1, 255);
  scan.col(50) = 0;
  cv::Mat input(scan.size(), CV_8UC1, 200);
  EXPECT_EQ(streaks_of(scan, input).size(), 1u);
  // The grey level now differs between the two sides of column 50, so the line there is taken for
  // a page edge and dropped.
  input.colRange(0, 50) = 90;
  EXPECT_EQ(streaks_of(scan, input).size(), 0u);
}

}  // namespace
}  // namespace eqpx::pagedetect
