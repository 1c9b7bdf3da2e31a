/*
 * Tests the detector that chooses between a colour method and a line search, from its acceptance
 * bounds up to whole photographs. The small tests build settings from XML text and use flat frames
 * or confidences written in by hand. The page tests load settings files, run a MultiDetector on
 * rendered card scenes, and compare corners, confidences, size and resolution with the known card.
 * In each case configure comes before process, and results are read afterwards.
 */
#include "vel/xqpx/detection/MRFDetector/mrf_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "jnx/utilities/io.h"
#include "tests/vel/xqpx/detection/MRFDetector/card_scene.h"
#include "vel/xqpx/detection/MRFDetector/mrf_detector_detail.h"
#include "vel/xqpx/detection/MultiDetector/multi_detector.h"
#include "vel/xqpx/detection/detector_factory.h"

namespace tavex::vel::xqpx::detection {
namespace {

QpxImage imageOf(const cv::Mat& mat) {
  QpxImage image;
  // Assigning a cv::Mat shares its pixels, so the wrapped image still refers to the caller's
  // matrix.
  image.detail().mat = mat;
  return image;
}

// The settings file, with `extra` added before its last closing section tag.
configuration::Configuration settingsFile(const char* path, const std::wstring& extra = L"") {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::wstring xml = jnx::utilities::Io::fromUTF8(text.str());
  // Text without a closing tag, such as that of a file that could not be opened, gives npos here,
  // and insert then throws std::out_of_range. A wrong path therefore shows up at once, even when
  // `extra` is empty.
  const size_t last = xml.rfind(L"</Section>");
  xml.insert(last, extra);
  configuration::Configuration settings;
  settings.loadFromString(xml);
  return settings;
}

configuration::Configuration settings(const std::wstring& parameters) {
  configuration::Configuration tree;
  // The section is called P, so configure has to be given the same name.
  tree.loadFromString(L"<Configuration><Section name=\"P\">" + parameters +
                      L"</Section></Configuration>");
  return tree;
}

TEST(MRFDetector, KeepsTheColourResultOnlyWhenItPassesEveryBound) {
  // The first row passes. Each later row moves one value onto or just below its bound: an edge at
  // 0.625, the third area under 0.85, the first area at 0.75, the angle at 0. The second and
  // fourth areas are the same in all rows, so these cases say nothing about them.
  const struct {
    std::vector<float> areas;
    float angle;
    std::vector<float> edges;
    bool kept;
  } cases[] = {
      {{0.8f, 0.1f, 0.9f, 1}, 1, {0.7f, 0.7f, 0.7f, 0.7f}, true},
      {{0.8f, 0.1f, 0.9f, 1}, 1, {0.7f, 0.625f, 0.7f, 0.7f}, false},  // the bounds are strict
      // Widened to double, a float of 0.85 lies just above 0.85; the next float below does not.
      {{0.8f, 0.1f, std::nextafter(0.85f, 0.0f), 1}, 1, {0.7f, 0.7f, 0.7f, 0.7f}, false},
      {{0.75f, 0.1f, 0.9f, 1}, 1, {0.7f, 0.7f, 0.7f, 0.7f}, false},
      {{0.8f, 0.1f, 0.9f, 1}, 0, {0.7f, 0.7f, 0.7f, 0.7f}, false},
  };
  MRFDetector detector;
  // The internal bound is read but does not loosen the third area's.
  detector.configure(settings(L"<Parm name=\"InternalAreaConfidenceThreshold\" type=\"double\" "
                              L"value=\"0.5\"/>"),
                     L"P");
  for (const auto& [areas, angle, edges, kept] : cases) {
    // The confidences are written straight into the detector's own colour method, so the decision
    // is tested without processing an image. All three fields are replaced in each round, and
    // nothing carries over from the previous row.
    RandomFields& fields = detector.detail().randomFields();
    fields.areaConfidences = areas;
    fields.angleConfidence = angle;
    fields.edgeConfidences = edges;
    EXPECT_EQ(detector.detail().acceptsRandomFields(), kept) << areas[0] << " " << edges[1];
  }
}

TEST(MRFDetector, TestsTheCombinedModeFirst) {
  const cv::Mat blank(300, 400, CV_8UC3, cv::Scalar(128, 128, 128));
  // No colour result can pass an area bound of 2, so the combined mode searches lines, which hand
  // back the colour input; the colour method alone hands back its one-channel mask.
  const std::wstring colourOnly =
      L"<Parm name=\"UseRandomFieldsOnly\" type=\"bool\" value=\"yes\"/>"
      L"<Parm name=\"ExternalAreaConfidenceThreshold\" type=\"double\" value=\"2\"/>";
  // UseCombined is left at its default. Three channels come back although UseRandomFieldsOnly is
  // set as well, which shows that the combined mode takes precedence.
  MRFDetector combined;
  combined.configure(settings(colourOnly), L"P");
  combined.process(imageOf(blank));
  EXPECT_EQ(combined.getProcessedImage().detail().mat.channels(), 3);
  EXPECT_EQ(combined.getDocument().name, L"MRFDetector");
  // Finding nothing is reported as four corners at (0, 0) with confidence 0, not as an empty list.
  // Callers cannot use the number of corners to tell whether a page was found.
  EXPECT_EQ(combined.getDocument().boundary.corners,
            std::vector<cv::Point2f>(4, cv::Point2f(0, 0)));
  EXPECT_EQ(combined.getDocument().confidence, 0);

  MRFDetector colour;
  colour.configure(
      settings(colourOnly + L"<Parm name=\"UseCombined\" type=\"bool\" value=\"no\"/>"), L"P");
  colour.process(imageOf(blank));
  EXPECT_EQ(colour.getProcessedImage().detail().mat.channels(), 1);

  combined.reset();
  EXPECT_TRUE(combined.getProcessedImage().detail().mat.empty());
  // reset drops the picture, yet the document still has its four corners.
  EXPECT_EQ(combined.getDocument().boundary.corners.size(), 4u);

  MRFDetector idle;
  // With the combined mode off and neither single method switched on, process runs no search, and
  // the document keeps its empty name.
  idle.configure(settings(L"<Parm name=\"UseCombined\" type=\"bool\" value=\"no\"/>"), L"P");
  idle.process(imageOf(blank));
  EXPECT_TRUE(idle.getDocument().name.empty());
}

TEST(MRFDetector, GivesTheColourMethodAGreyFrameInThreeChannels) {
  const cv::Mat grey(300, 400, CV_8UC1, cv::Scalar(128));
  MRFDetector colour;
  colour.configure(settings(L"<Parm name=\"UseRandomFieldsOnly\" type=\"bool\" value=\"yes\"/>"
                            L"<Parm name=\"UseCombined\" type=\"bool\" value=\"no\"/>"),
                   L"P");
  // Only the call itself is at stake: a flat frame shows no page, but a one-channel image has to
  // get through a method that works on three channels.
  ASSERT_NO_THROW(colour.process(imageOf(grey)));
  EXPECT_EQ(colour.getDocument().name, L"MRFDetector");
  EXPECT_EQ(colour.getDocument().boundary.corners.size(), 4u);
}

// SOURCE_ROOT has to be a string literal, because it is joined to the path by literal
// concatenation.
constexpr const char* kLineSearch =
    SOURCE_ROOT "/tests/vel/xqpx/detection/MRFDetector/line_search.xml";

// Both scenes are rendered once for the whole suite, since drawing them for each test would be
// slow. The tests share them and must not paint on them.
class PageDetection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scene = new testing::CardScene(testing::cardOnDesk());
    covered = new testing::CardScene(testing::cardOnDesk({.coverHalfTopEdge = true}));
  }
  static void TearDownTestSuite() {
    delete scene;
    delete covered;
  }

  // Runs the multi-detector of the line search alone on the scene, `extra` added to its page
  // detector's section.
  static std::pair<Document, QpxImage> detect(const testing::CardScene& card,
                                              const std::wstring& extra = L"") {
    MultiDetector detector;
    detector.configure(settingsFile(kLineSearch, extra), L"M");
    detector.process(imageOf(card.image));
    // The pair holds its own document and image, because the detector is destroyed when the
    // function returns.
    return {detector.getDocument(), detector.getProcessedImage()};
  }

  static testing::CardScene* scene;
  static testing::CardScene* covered;
};

testing::CardScene* PageDetection::scene = nullptr;
testing::CardScene* PageDetection::covered = nullptr;

TEST_F(PageDetection, CutsOutACardAtItsOwnResolution) {
  const auto [document, page] = detect(*scene);
  EXPECT_EQ(document.name, L"MRFDetector");
  EXPECT_LT(testing::largestCornerError(document.boundary.corners, scene->corners), 10);
  ASSERT_EQ(document.boundary.confidences.size(), 4u);
  for (const float confidence : document.boundary.confidences) EXPECT_GT(confidence, 0.5f);
  const cv::Size size = page.detail().mat.size();
  // A card of 3.3701 by 2.1252 inches at 300 dpi measures about 1011 by 638 pixels. The cut-out
  // should keep that size, as the card is drawn into the scene without scaling.
  EXPECT_NEAR(size.width, 1012, 10);
  EXPECT_NEAR(size.height, 638, 10);
  // The resolution is the mean over both sides, cut to a whole number: 1012 / 3.3701 = 300.29 and
  // 638 / 2.1252 = 300.21 give 300.
  EXPECT_EQ(page.xDpi(), static_cast<int>((size.width / 3.3701 + size.height / 2.1252) / 2));
  EXPECT_GE(page.xDpi(), 292);
  EXPECT_LE(page.xDpi(), 308);

  const auto [threeResolutions, unusedPage] =
      detect(*scene,
             L"<Section name=\"PageSegmentation\"><Parm name=\"Mode\" type=\"int\" "
             L"value=\"1\"/></Section>");
  EXPECT_LT(testing::largestCornerError(threeResolutions.boundary.corners, scene->corners), 10);
  for (const float confidence : threeResolutions.boundary.confidences) {
    EXPECT_GT(confidence, 0.5f);
  }
  EXPECT_GT(threeResolutions.confidence, 0.5f);

  const auto [oneCore, alsoUnused] =
      detect(*scene,
             L"<Section name=\"PageSegmentation\"><Parm name=\"UseMultiCores\" "
             L"type=\"bool\" value=\"no\"/></Section>");
  // Exact equality is intended: the number of cores must not move a corner even slightly.
  EXPECT_EQ(oneCore.boundary.corners, document.boundary.corners);
}

TEST_F(PageDetection, TheShippedSettingsFindTheCardByColourFirst) {
  MultiDetector detector;
  detector.configure(settingsFile(SOURCE_ROOT "/examples/config/detection.xml"), L"M");
  detector.process(imageOf(scene->image));
  EXPECT_LT(testing::largestCornerError(detector.getDocument().boundary.corners, scene->corners),
            10);
  EXPECT_GT(detector.getDocument().confidence, 0.5f);
}

TEST_F(PageDetection, DoubtsTheEdgeThatIsHalfHidden) {
  const auto [document, page] = detect(*covered);
  // The truth is still the card's own outline, so the hidden top-left corner has to be inferred
  // from the visible parts of its edges.
  EXPECT_LT(testing::largestCornerError(document.boundary.corners, covered->corners), 10);
  const std::vector<float>& confidences = document.boundary.confidences;
  ASSERT_EQ(confidences.size(), 4u);
  // Confidence 0 belongs to the edge from the first corner to the second, which is the top edge
  // that the strip covers.
  EXPECT_EQ(std::min_element(confidences.begin(), confidences.end()) - confidences.begin(), 0);
}

TEST(MRFDetector, TheShippedSettingsAreItsDefaults) {
  MRFDetector shipped;
  shipped.configure(settingsFile(SOURCE_ROOT "/examples/config/detection.xml"), L"P");
  // Compares five settings with a freshly constructed struct. Changing one of these defaults in
  // the code means changing the example file too, and the other way round.
  const detail::MRFDetectorConfigurationDetail defaults;
  const detail::MRFDetectorConfigurationDetail& read = shipped.detail().settings();
  EXPECT_EQ(read.useCombined, defaults.useCombined);
  EXPECT_EQ(read.useRandomFieldsOnly, defaults.useRandomFieldsOnly);
  EXPECT_EQ(read.usePageSegmentationOnly, defaults.usePageSegmentationOnly);
  EXPECT_EQ(read.externalAreaConfidenceThreshold, defaults.externalAreaConfidenceThreshold);
  EXPECT_EQ(read.minimumEdgeConfidenceThreshold, defaults.minimumEdgeConfidenceThreshold);
}

TEST(MRFDetector, IsBuiltByTheFactory) {
  std::unique_ptr<Detector> detector(DetectorFactory::getInstance().CreateDetector(L"MRFDetector"));
  EXPECT_EQ(detector->getName(), L"MRFDetector");
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
