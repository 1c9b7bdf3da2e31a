/*
 * Checks the search that picks four lines out of many as the sides of a page, and the second pass
 * that may widen its result. page() supplies sides fully covered by segments, to which tests add
 * lines that should lose, fit or be pruned away. After searchA, found() answers for that call, as
 * the corners returned are four points even on failure. searchASecondPass starts from a
 * quadrilateral that already has its corners.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/search_quadrilateral.h"

#include <gtest/gtest.h>

namespace tavex::vel::xqpx::detection::detail {
namespace {

using Lines = std::vector<NormFormLine>;

// The weight is the line's length and its one segment covers all of it, so top must be the smaller
// value.
NormFormLine vertical(float x, float top, float bottom) {
  return NormFormLine({x, 0}, bottom - top, {{x, top, x, bottom}});
}
NormFormLine horizontal(float y, float left, float right) {
  return NormFormLine({0, y}, right - left, {{left, y, right, y}});
}

// The sides of a page from (100, 100) to (100 + width, 100 + height), fully covered.
Lines page(float width, float height) {
  return {horizontal(100, 100, 100 + width), vertical(100 + width, 100, 100 + height),
          horizontal(100 + height, 100, 100 + width), vertical(100, 100, 100 + height)};
}

TEST(SearchQuadrilateral, FindsNothingWithoutLines) {
  PageSegmentationConfigurationDetail configuration;
  SearchQuadrilateral search(500, 400, configuration);
  const Quadrilateral result = search.searchA({}, 2, false, false, false, false);
  EXPECT_FALSE(search.found());
  EXPECT_EQ(result.corners, std::vector<cv::Point2f>(4, cv::Point2f(0, 0)));
}

TEST(SearchQuadrilateral, FindsTheBestCoveredPage) {
  PageSegmentationConfigurationDetail configuration;
  Lines lines = page(300, 200);
  // A weak line inside the page and a short one outside it.
  lines.push_back(vertical(250, 150, 170));
  lines.push_back(horizontal(350, 120, 140));
  SearchQuadrilateral search(500, 400, configuration);
  const Quadrilateral result = search.searchA(lines, 2, false, false, false, false);
  EXPECT_TRUE(search.found());
  EXPECT_EQ(result.corners,
            (std::vector<cv::Point2f>{{100, 100}, {400, 100}, {400, 300}, {100, 300}}));
  for (const float ratio : result.edgeRatios) EXPECT_NEAR(ratio, 1, 1e-5);
}

TEST(SearchQuadrilateral, RejectsAnUnexpectedAspect) {
  PageSegmentationConfigurationDetail configuration;
  configuration.aspectRatios = {1.0f};
  SearchQuadrilateral search(500, 400, configuration);
  // 170 / 200 is 0.85 and too far from the expected 1; 190 / 200 is 0.95 and near enough.
  search.searchA(page(200, 170), 2, false, false, false, false);
  EXPECT_FALSE(search.found());
  search.searchA(page(200, 190), 2, false, false, false, false);
  EXPECT_TRUE(search.found());
  bool hasRatios = true;
  // The search was built before this change and yet sees it, so it refers to the caller's
  // configuration, which must outlive it. Ratios of zero or less count as none: the distance is
  // then the largest float and hasRatios is cleared.
  configuration.aspectRatios = {-1.0f, 0.0f};
  EXPECT_EQ(search.checkAspects(0.5f, hasRatios), std::numeric_limits<float>::max());
  EXPECT_FALSE(hasRatios);
}

TEST(SearchQuadrilateral, PrunesLongListsInTheFastModes) {
  PageSegmentationConfigurationDetail configuration;
  // Four sides and parallel fillers inside the page.
  Lines lines = page(300, 200);
  for (int i = 0; lines.size() < 100; ++i) lines.push_back(horizontal(150 + i % 100, 210, 215));
  SearchQuadrilateral search(500, 400, configuration);
  search.searchA(lines, 3, false, false, false, false);
  EXPECT_TRUE(search.found());  // 100 lines are searched whole
  lines.push_back(horizontal(180, 210, 215));
  search.searchA(lines, 3, false, false, false, false);
  EXPECT_FALSE(search.found());  // 101 are pruned to the outer thirds, without the page's sides

  Lines out1, out2, out3, out4;
  const Lines parallel = {horizontal(10, 0, 1), horizontal(50, 0, 1), horizontal(20, 0, 1),
                          horizontal(40, 0, 1), horizontal(30, 0, 1)};
  // Whole-number thirds fit the sizes checked: 5 / 3 puts one line, the nearest to the origin, in
  // out1, while 2 / 3 is 0 and leaves two1 empty, both lines going to two2.
  SearchQuadrilateral::pruneLineCandidates(parallel, 0.98, out1, out2, out3, out4);
  ASSERT_EQ(out1.size(), 1u);
  EXPECT_FLOAT_EQ(out1[0].rho, 10);
  EXPECT_EQ(out2.size(), 3u);
  EXPECT_TRUE(out3.empty());
  Lines two1, two2, two3, two4;
  SearchQuadrilateral::pruneLineCandidates({parallel[0], parallel[1]}, 0.98, two1, two2, two3,
                                           two4);
  EXPECT_TRUE(two1.empty());
  EXPECT_EQ(two2.size(), 2u);
}

TEST(SearchQuadrilateral, ChecksShapeAndShareOfTheImage) {
  PageSegmentationConfigurationDetail configuration;
  SearchQuadrilateral search(100, 100, configuration);
  // A square with sides of 49 is refused and one of 50 is taken. Below, a corner half a pixel left
  // of the image is refused too, though Quadrilateral::checkBoundary allows 50.
  EXPECT_FALSE(SearchQuadrilateral::checkFourAngles({{0, 0}, {49, 0}, {49, 49}, {0, 49}}, false));
  EXPECT_TRUE(SearchQuadrilateral::checkFourAngles({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, false));
  EXPECT_FALSE(
      SearchQuadrilateral::checkFourAngles({{-0.5f, 0}, {50, 0}, {50, 50}, {0, 50}}, false));
  Quadrilateral fivePercent;
  fivePercent.corners = {{0, 0}, {50, 0}, {50, 10}, {0, 10}};
  // 50 x 10 is 500 of the image's 10000 pixels, 5 percent, which is still enough.
  EXPECT_TRUE(search.checkAreaValid(fivePercent));
}

TEST(SecondPass, WidensToLinesJustOutsideOfTheSameShape) {
  PageSegmentationConfigurationDetail configuration;
  Lines lines = page(300, 200);
  SearchQuadrilateral search(600, 500, configuration);
  Quadrilateral first;
  first.ComputeFourCorners(lines[0], lines[1], lines[2], lines[3]);
  // Without other lines the bands hold only the sides themselves.
  EXPECT_EQ(search.searchASecondPass(lines, first, false).corners, first.corners);
  EXPECT_EQ(first.edgeRatios.size(), 4u);

  // An outer page 10 pixels out on every side.
  Lines outer = {horizontal(90, 90, 410), vertical(410, 90, 310), horizontal(310, 90, 410),
                 vertical(90, 90, 310)};
  Lines all = lines;
  all.insert(all.end(), outer.begin(), outer.end());
  // The outer page is 320 x 220, or 1.17 times the first's 60000 pixels, and so within the growth
  // of 1.3 checked below.
  EXPECT_EQ(search.searchASecondPass(all, first, false).corners,
            (std::vector<cv::Point2f>{{90, 90}, {410, 90}, {410, 310}, {90, 310}}));

  // The page on both outer lines would be 1.32 times as large, best supported but never taken;
  // one on a single outer line is.
  Lines withFar = lines;
  withFar.push_back(horizontal(70, 40, 460));
  withFar.push_back(vertical(55, 40, 360));
  const Quadrilateral widened = search.searchASecondPass(withFar, first, false);
  EXPECT_NE(widened.corners,
            (std::vector<cv::Point2f>{{55, 70}, {400, 70}, {400, 300}, {55, 300}}));
  // The outer top alone gives 300 x 230 and the outer left alone 345 x 200, both 69000 pixels or
  // 1.15 times the first. Which of them is taken is left open.
  EXPECT_GT(widened.Area(), first.Area());
  EXPECT_LT(widened.Area(), 1.3 * first.Area());
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
