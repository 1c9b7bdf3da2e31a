/*
 * Runs page segmentation on rendered cards, a step chart and plain images whose corner positions
 * are known, and compares what it finds within a few pixels. Some tests configure and process
 * through PageSegmentation and read its getters; others call the passes of
 * detail::PageSegmentationDetail one at a time, to see which of them found the page. Settings
 * travel as XML text: settings() writes a section P, and configure() is given that section's name
 * before process() runs. The card tests share two scenes rendered once, so a test must not change
 * them.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/vel/xqpx/detection/MRFDetector/card_scene.h"
#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/line_segmentation.h"

namespace tavex::vel::xqpx::detection {
namespace {

using Corners = std::vector<cv::Point2f>;

// Settings under "P" from "name type value" triples.
configuration::Configuration settings(
    std::initializer_list<std::tuple<const wchar_t*, const wchar_t*, std::wstring>> parameters) {
  // Names and values go into the XML unescaped, which lets a list's value be ready-made Parm
  // elements from floats(). A plain value must therefore hold no quotes or angle brackets.
  std::wstring xml = L"<Configuration><Section name=\"P\">";
  for (const auto& [name, type, value] : parameters) {
    // The wrapping in std::wstring matters: type is a const wchar_t*, and comparing it with the
    // literal directly would compare addresses.
    if (std::wstring(type) == L"list") {
      xml += std::wstring(L"<List name=\"") + name + L"\">" + value + L"</List>";
    } else {
      xml += std::wstring(L"<Parm name=\"") + name + L"\" type=\"" + type + L"\" value=\"" + value +
             L"\"/>";
    }
  }
  configuration::Configuration configuration;
  configuration.loadFromString(xml + L"</Section></Configuration>");
  return configuration;
}

std::wstring floats(const std::vector<float>& values) {
  std::wstring list;
  for (const float value : values) {
    list += L"<Parm type=\"float\" value=\"" + std::to_wstring(value) + L"\"/>";
  }
  return list;
}

class PageSegmentationOfACard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scene = new testing::CardScene(testing::cardOnDesk());
    covered = new testing::CardScene(testing::cardOnDesk({.coverHalfTopEdge = true}));
  }
  static void TearDownTestSuite() {
    delete scene;
    delete covered;
  }

  static testing::CardScene* scene;
  static testing::CardScene* covered;
};

testing::CardScene* PageSegmentationOfACard::scene = nullptr;
testing::CardScene* PageSegmentationOfACard::covered = nullptr;

TEST_F(PageSegmentationOfACard, FindsItsCornersWithConfidentEdges) {
  PageSegmentation segmentation;
  segmentation.process(scene->image);
  EXPECT_LT(testing::largestCornerError(segmentation.getCorners(), scene->corners), 10);
  ASSERT_EQ(segmentation.getConfidences().size(), 4u);
  for (const float confidence : segmentation.getConfidences()) EXPECT_GT(confidence, 0.5f);
  // The image is shrunk to about 240000 pixels: for 2000 x 1500 the scale is sqrt(240000 /
  // 3000000) = 0.28284, and 565.7 x 424.3 rounds to 566 x 424.
  EXPECT_EQ(segmentation.detail().workingSize, cv::Size(566, 424));
  EXPECT_FLOAT_EQ(static_cast<float>(segmentation.detail().workingScale), 0.28284273f);
  // The input itself, not cropped.
  EXPECT_EQ(segmentation.getProcessedImage().size(), scene->image.size());
}

TEST_F(PageSegmentationOfACard, FindsItFromLineEvidenceNotTheFallback) {
  detail::PageSegmentationDetail segmentation;
  cv::Mat working;
  // detectTetragon gets an image already shrunk and the scale used, so the resize is done here by
  // hand. The corners come back in the scene's full-size pixels, which is why they can be compared
  // with scene->corners below.
  cv::resize(scene->image, working, cv::Size(566, 424), 0, 0, cv::INTER_LINEAR);
  detail::PageSegmentationDetail::LineGroups groups;
  Corners corners;
  std::vector<float> confidences;
  EXPECT_TRUE(
      segmentation.detectTetragon(working, 0.28284273f, true, groups, corners, confidences));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_GE(groups[0].size(), 20u);
  EXPECT_GE(groups[1].size(), 10u);
  // Repeats the search on the first group alone, to look at how many lines its result holds: at
  // least the four a quadrilateral needs, and at most 150.
  const detail::QuadrilateralLines variant =
      segmentation.searchTetragon(0, working, groups, segmentation.settings());
  EXPECT_TRUE(variant.found);
  EXPECT_GE(variant.lines.size(), 4u);
  EXPECT_LE(variant.lines.size(), 150u);
  EXPECT_LT(testing::largestCornerError(corners, scene->corners), 10);
}

TEST_F(PageSegmentationOfACard, GivesTheLeastConfidenceToAHalfHiddenTopEdge) {
  PageSegmentation segmentation;
  segmentation.process(covered->image);
  EXPECT_LT(testing::largestCornerError(segmentation.getCorners(), covered->corners), 10);
  const std::vector<float>& confidences = segmentation.getConfidences();
  ASSERT_EQ(confidences.size(), 4u);
  // Index 0 is the top edge. std::min_element gives the first of equal minima, so a tie with
  // another side would also pass.
  EXPECT_EQ(std::min_element(confidences.begin(), confidences.end()) - confidences.begin(), 0);
}

TEST_F(PageSegmentationOfACard, FindsTheSameAtThreeResolutions) {
  PageSegmentation multiResolution;
  multiResolution.configure(settings({{L"Mode", L"int", L"1"}}), L"P");
  multiResolution.process(scene->image);
  EXPECT_LT(testing::largestCornerError(multiResolution.getCorners(), scene->corners), 10);
  ASSERT_EQ(multiResolution.getConfidences().size(), 4u);
  for (const float confidence : multiResolution.getConfidences()) EXPECT_GT(confidence, 0.5f);
}

TEST(ThreadsPageSegmentation, RunsItsHalvesInParallelToTheSameResult) {
  // OpenCV's own worker threads synchronise in a library the thread checker cannot see into; with
  // them off, only the page segmentation's tasks run beside each other.
  const int openCvThreads = cv::getNumThreads();
  // 0 makes OpenCV run its loops on the calling thread. The setting holds for the whole process,
  // so the old count is restored at the end; the checks between are EXPECTs, which do not leave
  // the test early.
  cv::setNumThreads(0);
  const testing::CardScene scene = testing::cardOnDesk({.size = {1000, 750}, .dpi = 150});
  PageSegmentation parallel;
  parallel.process(scene.image);
  PageSegmentation serial;
  serial.configure(settings({{L"UseMultiCores", L"bool", L"no"}}), L"P");
  serial.process(scene.image);
  EXPECT_LT(testing::largestCornerError(parallel.getCorners(), scene.corners), 10);
  // Exact equality, without a tolerance: the order in which the tasks finish must not reach the
  // result.
  EXPECT_EQ(serial.getCorners(), parallel.getCorners());
  EXPECT_EQ(serial.getConfidences(), parallel.getConfidences());
  cv::setNumThreads(openCvThreads);
}

TEST_F(PageSegmentationOfACard, TakesAConfiguredCorridorAndWidensItToThePage) {
  std::vector<float> xs, ys;
  const cv::Point2f centre = (scene->corners[0] + scene->corners[2]) * 0.5f;
  for (const cv::Point2f& corner : scene->corners) {
    const cv::Point2f inwards = (centre - corner) / static_cast<float>(cv::norm(centre - corner));
    xs.push_back(corner.x + 15 * inwards.x);
    ys.push_back(corner.y + 15 * inwards.y);
  }
  PageSegmentation segmentation;
  segmentation.configure(settings({{L"UseCorridor", L"bool", L"yes"},
                                   {L"CorridorFourCornersXs", L"list", floats(xs)},
                                   {L"CorridorFourCornersYs", L"list", floats(ys)}}),
                         L"P");
  segmentation.process(scene->image);
  // The corridor's corners are 15 pixels off and 10 are allowed, so handing the corridor back
  // unchanged would fail.
  EXPECT_LT(testing::largestCornerError(segmentation.getCorners(), scene->corners), 10);

  // A corridor along the image's border has edges through the origin.
  PageSegmentation border;
  border.configure(settings({{L"UseCorridor", L"bool", L"yes"},
                             {L"CorridorFourCornersXs", L"list", floats({0, 2000, 2000, 0})},
                             {L"CorridorFourCornersYs", L"list", floats({0, 0, 1500, 1500})}}),
                   L"P");
  border.process(scene->image);
  ASSERT_EQ(border.getCorners().size(), 4u);
  // A line through the origin has distance 0 from it, and a normal form scaled by that distance
  // would divide by zero. The corners must come out finite all the same; where they lie is left
  // open.
  for (const cv::Point2f& corner : border.getCorners()) {
    EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));
  }
}

// A wide scan: the patches' side edges, 40 pixels high, weigh less than a sixth of the rules, so
// the line search keeps no upright line and the Hough pass searches the angle groups instead.
TEST(PageSegmentation, FindsAWideChartByTheHoughPassWithinItsLineCaps) {
  const cv::Mat chart = test_support::render_step_chart({300, 75});
  detail::PageSegmentationDetail segmentation;
  EXPECT_FALSE(segmentation.processSingleRes(chart, false));
  EXPECT_EQ(segmentation.workingSize, chart.size());

  cv::Mat mask = cv::Mat::zeros(chart.size(), CV_8UC1);
  LineSegmentation().drawSegments(mask, segmentation.lineGroups[1], true);
  std::vector<float> votes;
  detail::ColorLineSegmentaton::LineGroups groups;
  detail::ColorLineSegmentaton::LineGroups orthogonals;
  detail::ColorLineSegmentaton::fastClusterHoughLineSements(
      mask, votes, groups, orthogonals, detail::PageSegmentationDetail::kHoughThresholdOther);
  // Every local maximum has votes enough here, so the line cap decides.
  EXPECT_EQ(votes.size(), 150u);
  // Upright edges near 0 and again near 180 degrees, the rules and patch ends near 90.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[1].size(), 50u);
  // Two caps hold at once: 50 lines in a group, and 150 for a group together with its orthogonals.
  for (size_t g = 0; g < groups.size(); ++g) {
    EXPECT_LE(groups[g].size(), 50u);
    EXPECT_LE(groups[g].size() + orthogonals[g].size(), 150u);
  }

  ASSERT_TRUE(segmentation.processWithHough(chart, 0));
  // The top rule, the outer edges of the first and last patch, and the patches' foot.
  const float x = 300.0f / 4160;
  // The chart's drawing units, 4160 x 870, are scaled to 300 x 75 pixels. The expected top left is
  // (80 * 0.0721, 50 * 0.0862), about (5.8, 4.3), and the bottom right about (293.6, 70.7).
  const float y = 75.0f / 870;
  EXPECT_LT(testing::largestCornerError(
                segmentation.corners,
                {{80 * x, 50 * y}, {4071 * x, 50 * y}, {4071 * x, 820 * y}, {80 * x, 820 * y}}),
            4);
  EXPECT_EQ(segmentation.edgeConfidences.size(), 4u);
}

TEST(PageSegmentation, AnswersABlankImageWithTheInputAndNoConfidence) {
  const cv::Mat blank(600, 800, CV_8UC3, cv::Scalar(128, 128, 128));
  PageSegmentation segmentation;
  // Cropping is switched on so that its refusal can be seen: four corners at (0, 0) enclose
  // nothing to cut out, and the whole input is handed back.
  segmentation.configure(settings({{L"CropImage", L"bool", L"yes"}}), L"P");
  segmentation.process(blank);
  EXPECT_EQ(segmentation.getCorners(), Corners(4, cv::Point2f(0, 0)));
  EXPECT_EQ(segmentation.getConfidences(), std::vector<float>(4, 0.0f));
  EXPECT_EQ(segmentation.getProcessedImage().size(), blank.size());
}

TEST(PageSegmentation, WorksOnTheWholeOfSmallImagesAndInsideTheMarginOfScans) {
  PageSegmentation small;
  small.process(cv::Mat(200, 300, CV_8UC3, cv::Scalar(0, 0, 0)));
  EXPECT_EQ(small.detail().workingScale, 1);
  EXPECT_EQ(small.detail().workingSize, cv::Size(300, 200));

  // A white page on a dark scanner lid, its corners in the scan's pixels.
  cv::Mat scan(800, 1000, CV_8UC3, cv::Scalar(50, 50, 50));
  // The rectangle fills columns 200 to 799 and rows 150 to 599, so its edges lie half a pixel
  // outside those: 199.5, 799.5, 149.5 and 599.5 in the check below.
  scan(cv::Rect(200, 150, 600, 450)).setTo(cv::Scalar(240, 240, 240));
  PageSegmentation scanner;
  scanner.configure(settings({{L"ScannerImage", L"bool", L"yes"}}), L"P");
  scanner.process(scan);
  // Scans are searched without a margin, 16 pixels less each way: 1000 x 800 becomes 984 x 784.
  // The scale is sqrt(240000 / 771456) = 0.5578, giving 549 x 437.
  const float s = std::sqrt(240000.0f / 984 / 784);
  EXPECT_EQ(scanner.detail().workingSize, cv::Size(cvRound(984 * s), cvRound(784 * s)));
  EXPECT_LT(testing::largestCornerError(
                scanner.getCorners(),
                {{199.5f, 149.5f}, {799.5f, 149.5f}, {799.5f, 599.5f}, {199.5f, 599.5f}}),
            4);
}

TEST(PageSegmentation, TakesGreyImagesOnlyInTheSingleResolutionMode) {
  const cv::Mat grey(300, 400, CV_8UC1, cv::Scalar(20));
  PageSegmentation multiResolution;
  multiResolution.configure(settings({{L"Mode", L"int", L"1"}}), L"P");
  try {
    multiResolution.process(grey);
    // Reached if nothing was thrown; without it a call that returns normally would pass the test.
    FAIL();
  } catch (const core::Exception& error) {
    EXPECT_EQ(error.code, core::kErrorImageType);
    EXPECT_EQ(error.description, "Image must be color rgba.");
    EXPECT_EQ(error.function, "processMultiRes");
  }
  PageSegmentation single;
  single.process(grey);
  EXPECT_EQ(single.getCorners().size(), 4u);

  PageSegmentation idle;
  idle.configure(settings({{L"Mode", L"int", L"2"}}), L"P");
  idle.process(grey);
  // Mode 2 runs neither pass. No corners at all differs from the four zero corners that a blank
  // image gives.
  EXPECT_TRUE(idle.getCorners().empty());
  EXPECT_TRUE(idle.getProcessedImage().empty());
}

TEST(PageSegmentation, CropsToTheOneExpectedAspect) {
  const cv::Mat image(800, 1200, CV_8UC3, cv::Scalar(1, 2, 3));
  const Corners corners = {{100, 100}, {1100, 100}, {1100, 750}, {100, 750}};
  PageSegmentation segmentation;
  segmentation.configure(settings({{L"AspectRatios", L"list", floats({0.7071f})}}), L"P");
  // The corners span 1000 x 650. With 0.7071 the one ratio expected, the height becomes 1000 *
  // 0.7071 = 707; without a ratio, as in the second case, 650 stays.
  ASSERT_TRUE(segmentation.detail().crop(image, corners));
  EXPECT_EQ(segmentation.getProcessedImage().size(), cv::Size(1000, 707));
  EXPECT_FALSE(segmentation.detail().crop(image, Corners(4, cv::Point2f(0, 0))));

  PageSegmentation free;
  ASSERT_TRUE(free.detail().crop(image, corners));
  EXPECT_EQ(free.getProcessedImage().size(), cv::Size(1000, 650));
}

TEST(PageSegmentation, OffersTheEdgeMapPasses) {
  const testing::CardScene scene = testing::cardOnDesk({.size = {1000, 750}, .dpi = 150});
  for (const bool merged : {false, true}) {
    detail::PageSegmentationDetail segmentation;
    segmentation.settings().downscaleSizeLow = 120000;
    // A conditional used as a statement: processHOGS runs when merged is true, processHOG when
    // false.
    merged ? segmentation.processHOGS(scene.image) : segmentation.processHOG(scene.image);
    ASSERT_EQ(segmentation.corners.size(), 4u);
    EXPECT_EQ(segmentation.edgeConfidences.size(), 4u);
    EXPECT_LT(testing::largestCornerError(segmentation.corners, scene.corners), 15) << merged;
  }
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
