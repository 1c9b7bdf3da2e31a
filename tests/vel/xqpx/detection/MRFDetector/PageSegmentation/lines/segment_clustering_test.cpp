#include <gtest/gtest.h>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

const cv::Mat kImage(800, 1000, CV_8UC3);

TEST(SegmentClustering, JoinsSegmentsOnOneLine) {
  const cv::Vec4f left(100, 300, 141, 300);
  const cv::Vec4f right(142, 300.5f, 190, 300.5f);
  std::vector<NormFormLine> lines;
  ColorLineSegmentaton::clusterColorLineSements(kImage, {left, right}, lines, 0, 0.1, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].segments, (std::vector<cv::Vec4f>{left, right}));
  EXPECT_FLOAT_EQ(lines[0].weight, 89);
  EXPECT_NEAR(lines[0].footPoint.y, (300 * 41 + 300.5 * 48) / 89, 1e-3);

  // Two pixels apart they do not join, and the short one makes no line of its own.
  lines.clear();
  ColorLineSegmentaton::clusterColorLineSements(kImage, {left, {142, 302, 230, 302}}, lines, 0, 0.1,
                                                1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].segments.size(), 1u);
  // A support of exactly 80 pixels (0.1 x 800) is not enough.
  lines.clear();
  ColorLineSegmentaton::clusterColorLineSements(kImage, {{100, 300, 180, 300}}, lines, 0, 0.1, 1);
  EXPECT_TRUE(lines.empty());
}

TEST(AngleGroups, MeetAcrossZeroAndListTheirOrthogonals) {
  const auto lineAt = [](float degrees, float distance, float weight) {
    const float radians = degrees * static_cast<float>(CV_PI) / 180;
    return NormFormLine({distance * std::cos(radians), distance * std::sin(radians)}, weight,
                        {cv::Vec4f(0, 0, 1, 1)});
  };
  ColorLineSegmentaton::LineGroups groups;
  ColorLineSegmentaton::LineGroups orthogonals;
  ColorLineSegmentaton::fastClusterHoughLineSements({lineAt(90, 50, 1)}, groups, orthogonals);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].size(), 1u);
  EXPECT_TRUE(orthogonals[0].empty());

  ColorLineSegmentaton::fastClusterHoughLineSements({lineAt(90, 50, 1), lineAt(0.5f, 60, 2)},
                                                    groups, orthogonals);
  // Bins -1 to 1, 89 to 91 and 179 to 181.
  ASSERT_EQ(groups.size(), 3u);
  for (size_t g = 0; g < 3; ++g) {
    ASSERT_EQ(groups[g].size(), 1u);
    ASSERT_EQ(orthogonals[g].size(), 1u);
    EXPECT_NE(groups[g][0].weight, orthogonals[g][0].weight);
  }

  // Normals at 0.5 and 179.5 degrees meet at both ends of the histogram.
  ColorLineSegmentaton::fastClusterHoughLineSements({lineAt(0.5f, 50, 1), lineAt(179.5f, 80, 2)},
                                                    groups, orthogonals);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[1].size(), 2u);

  std::vector<NormFormLine> many;
  for (int i = 0; i < 60; ++i) many.push_back(lineAt(45, 10.0f + i, static_cast<float>(i)));
  ColorLineSegmentaton::fastClusterHoughLineSements(many, groups, orthogonals);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].size(), 50u);
  EXPECT_EQ(groups[0].back().weight, 10);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
