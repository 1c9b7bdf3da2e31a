#include <gtest/gtest.h>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using Lines = std::vector<NormFormLine>;

// A line with its normal at `degrees` and `distance` pixels from the origin.
NormFormLine lineAt(float degrees, float distance, float weight) {
  const float radians = degrees * static_cast<float>(CV_PI) / 180;
  return NormFormLine({distance * std::cos(radians), distance * std::sin(radians)}, weight, {});
}

std::vector<float> weightsOf(const Lines& lines) {
  std::vector<float> weights;
  for (const NormFormLine& line : lines) weights.push_back(line.weight);
  return weights;
}

TEST(LinePruning, KeepsTheStrongestOrThoseAboveASixth) {
  Lines many;
  for (int i = 0; i < 151; ++i) many.push_back(lineAt(45, 10.0f + i, 1000.0f - i));
  Lines strongest = many;
  ColorLineSegmentaton::pruneLines(strongest, 0);
  ASSERT_EQ(strongest.size(), 150u);
  EXPECT_EQ(strongest.back().weight, 1000 - 149);

  Lines light = {lineAt(10, 5, 10), lineAt(10, 6, 60), lineAt(10, 7, 9), lineAt(10, 8, 11)};
  ColorLineSegmentaton::pruneLines(light, 1);
  EXPECT_EQ(weightsOf(light), (std::vector<float>{60, 11}));
}

TEST(LinePruning, ThinsACrowdedDirectionToItsOuterLines) {
  Lines crowded;
  for (int i = 0; i < 25; ++i) crowded.push_back(lineAt(90.3f, 10.0f + 3 * i, 100.0f - i));
  ColorLineSegmentaton::pruneLines(crowded, 2);
  // 8 nearest and 9 farthest along the normal; the middle third goes.
  ASSERT_EQ(crowded.size(), 17u);
  std::vector<float> distances;
  for (const NormFormLine& line : crowded) distances.push_back(std::round(line.rho));
  std::sort(distances.begin(), distances.end());
  EXPECT_EQ(distances[7], 31);
  EXPECT_EQ(distances[8], 58);

  std::set<int> selected;
  Lines six;
  for (int i = 0; i < 6; ++i) six.push_back(lineAt(40, 60.0f - 10 * i, 1));
  ColorLineSegmentaton::selectLines(35, 45, {0, 1, 2, 3, 4, 5}, six, selected);
  EXPECT_EQ(selected, (std::set<int>{0, 1, 4, 5}));
}

TEST(LineGeometry, ClipsLinesToTheImage) {
  cv::Point2f first(-1, -1);
  cv::Point2f second(-1, -1);
  ColorLineSegmentaton::intersectionPoints({0, 0, 100, 50}, {100, 50}, first, second);
  EXPECT_EQ(first, cv::Point2f(0, 0));
  EXPECT_EQ(second, cv::Point2f(100, 50));
  cv::Point2f untouched(-1, -1);
  cv::Point2f alsoUntouched(-1, -1);
  ColorLineSegmentaton::intersectionPoints({0, 500, 1, 500}, {100, 50}, untouched, alsoUntouched);
  EXPECT_EQ(untouched, cv::Point2f(-1, -1));

  // A horizontal line through the middle, and one that misses the image.
  const std::vector<cv::Vec3f> hough = {{25, static_cast<float>(CV_PI / 2), 9},
                                        {500, static_cast<float>(CV_PI / 2), 3}};
  std::vector<float> votes(2);
  std::vector<cv::Vec4f> segments(2);
  ColorLineSegmentaton::convertoFourPointsB(hough, cv::Mat(50, 100, CV_8UC1), votes, segments);
  EXPECT_NEAR(segments[0][0], 0, 1e-3);
  EXPECT_NEAR(segments[0][2], 100, 1e-3);
  EXPECT_NEAR(segments[0][1], 25, 1e-3);
  EXPECT_EQ(segments[1], cv::Vec4f(0, 0, 0, 0));
  EXPECT_EQ(votes, (std::vector<float>{9, 3}));

  cv::Point2f crossing;
  EXPECT_EQ(ColorLineSegmentaton::testInterSection({0, 0}, {10, 0}, {5, -5}, {5, 5}, crossing), 2);
  EXPECT_EQ(crossing, cv::Point2f(5, 0));
  EXPECT_EQ(ColorLineSegmentaton::testInterSection({0, 0}, {10, 0}, {5, 0}, {5, 5}, crossing), 1);
  EXPECT_EQ(ColorLineSegmentaton::testInterSection({0, 0}, {10, 0}, {0, 1}, {10, 1}, crossing), 0);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
