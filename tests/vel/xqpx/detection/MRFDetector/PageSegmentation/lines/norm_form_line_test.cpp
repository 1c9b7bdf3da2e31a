#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/norm_form_line.h"

#include <gtest/gtest.h>

namespace tavex::vel::xqpx::detection::detail {
namespace {

TEST(NormFormLine, HoldsTheNormalOfItsFootPoint) {
  const NormFormLine line({3, 4}, 7, {});
  EXPECT_FLOAT_EQ(line.rho, 5);
  EXPECT_FLOAT_EQ(line.sinTheta, 0.8f);
  EXPECT_FLOAT_EQ(line.cosTheta, 0.6f);
  EXPECT_NEAR(line.angle, 53.13, 0.01);
  EXPECT_FLOAT_EQ(NormFormLine({-5, 0}, 1, {}).angle, 180);
  // The angle does not tell the two sides of the x axis apart.
  EXPECT_FLOAT_EQ(NormFormLine({0, -5}, 1, {}).angle, NormFormLine({0, 5}, 1, {}).angle);
}

TEST(NormFormLine, CrossesAndComparesLines) {
  const NormFormLine vertical({10, 0}, 1, {});
  const NormFormLine horizontal({0, 20}, 1, {});
  EXPECT_EQ(vertical.Intersect(horizontal), cv::Point2f(10, 20));
  EXPECT_EQ(vertical.Intersect(NormFormLine({30, 0}, 1, {})), cv::Point2f(-1000, -1000));
  EXPECT_EQ(vertical.Intersect(NormFormLine({-30, 0}, 1, {})), cv::Point2f(-1000, -1000));
  EXPECT_FLOAT_EQ(vertical.NormSimilarity(horizontal), 0);
  EXPECT_FLOAT_EQ(vertical.NormSimilarity(NormFormLine({-30, 0}, 1, {})), 1);
  EXPECT_FLOAT_EQ(vertical.LinesDistance(NormFormLine({30, 0}, 1, {})), 20);

  const std::vector<NormFormLine> lines = {horizontal, vertical, NormFormLine({7, 7}, 1, {})};
  std::vector<int> indices = {9};
  NormFormLine::FindOrthogonalLines(lines, indices, vertical, 0.9f);
  EXPECT_EQ(indices, (std::vector<int>{9, 0}));
  std::vector<NormFormLine> all;
  NormFormLine::FindOrthogonalLines(lines, all, vertical, 0);
  EXPECT_EQ(all.size(), 3u);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
