/*
 * Runs the detector with one edge type after another on rendered pages whose place in the frame is
 * known, and compares the reported boundary with that place. The fixture sets the edge type and
 * initializes the detector before a test begins; detect() then passes in one frame and takes the
 * boundary of the first document. Settings reach the detector through initialize, so a test that
 * changes them must call it again. The last test drives the segmentor without a detector.
 */
#include "vel/machine_vision/detectors/generic/generic_single_detector.h"

#include "tests/support/documents.h"
#include "tests/vel/machine_vision/fixtures.h"

namespace tavex::vel::machine_vision {
namespace {

using Boundary = DetectedDocumentBoundary;

class GenericDetector : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    configuration.setStringValue(L"Segmentor.EdgeType", GetParam());
    detector.initialize(configuration, L"Generic");
  }

  Boundary detect(const cv::Mat& frame) {
    detector.processFrame(frame, {});
    return detector.Documents().at(0).m_Boundary;
  }

  // The test framework builds a new fixture for each test and edge type, so a changed setting or a
  // remembered document does not reach the next test.
  Configuration configuration = sampleConfiguration();
  GenericSingleDetector detector;
  const cv::Mat page = test_support::render_prose_page({680, 430}, {}, 235);
};

TEST_P(GenericDetector, FollowsPerspectiveOnDarkAndLightDesks) {
  const Points corners{{340, 130}, {950, 170}, {1010, 600}, {280, 570}};
  // The second frame reverses the contrast: a level of 235 in the page falls to 94, which is
  // darker than the desk at 220.
  for (const cv::Mat& frame :
       {previewOf(page, corners), previewOf(page * 0.4, corners, {.level = 220})}) {
    const Boundary found = detect(frame);
    EXPECT_EQ(found.m_BoundaryType, Boundary::WHOLE_OBJECT);
    EXPECT_TRUE(found.AreAllEdgesConfident());
    EXPECT_THAT(found.m_Corners, CornersNear(corners, 20));
  }
}

TEST_P(GenericDetector, WithoutFittingGivesARectangleAndMindsMarginAndSize) {
  configuration.setBoolValue(L"Generic.IsCornerDetection", false);
  configuration.setFloatValue(L"Generic.RelativeImageMarginX", 0.05f);
  detector.initialize(configuration, L"Generic");
  const Points turned = orderedCornersOf({{640, 360}, {500, 300}, -25});
  const Boundary found = detect(previewOf(page, turned));
  EXPECT_EQ(found.m_BoundaryType, Boundary::WHOLE_OBJECT);
  EXPECT_THAT(found.m_Corners, CornersNear(turned, 20));

  // The left side keeps 300 columns of distance while the top lies at row 45, so it is the top
  // that makes the object partial. No side then counts as confident, not even those in full view.
  const Boundary nearTop = detect(previewOf(page, boxCorners(300, 45, 980, 475)));
  EXPECT_EQ(nearTop.m_BoundaryType, Boundary::PARTIAL_OBJECT);
  EXPECT_THAT(nearTop.m_IsEdgeConfident, testing::ElementsAre(0, 0, 0, 0));

  // A page of 180 x 120 pixels is rejected for its size. The boundary still holds four corners,
  // all at the origin, so its type tells whether they mean anything.
  const Boundary small = detect(previewOf(page, boxCorners(300, 300, 480, 420)));
  EXPECT_EQ(small.m_BoundaryType, Boundary::NOT_FOUND);
  EXPECT_EQ(small.m_Corners, Points(4));
}

TEST_P(GenericDetector, ForgetsTheDocumentInADarkFrame) {
  // This result is dropped; the call only gives the detector a document to forget.
  detect(previewOf(page, boxCorners(300, 150, 980, 580)));
  EXPECT_EQ(detect(cv::Mat::zeros(kPreviewSize, CV_8UC4)).m_BoundaryType, Boundary::NOT_FOUND);
}

TEST_P(GenericDetector, SurvivesNoiseOfOddSizes) {
  for (const cv::Size size : {cv::Size(24, 24), {900, 8}, {8, 900}, {333, 251}}) {
    cv::Mat frame(size, CV_8UC3);
    // The fixed seed repeats the same noise in each run, and the upper bound 256 is exclusive.
    // Noise may or may not look like a document, so only the number of corners is checked.
    cv::RNG(1).fill(frame, cv::RNG::UNIFORM, 0, 256);
    EXPECT_EQ(detect(frame).m_Corners.size(), 4u);
  }
}

TEST_P(GenericDetector, SaysThatAFrameIsTooSmallForItsScale) {
  // The factor 0.4 leaves a column of a frame 2 pixels wide on the grid of the colour edges, and
  // of one 1 pixel wide on the resized image of the other methods.
  const int narrowest = GetParam() == std::string("ColorEdge") ? 3 : 2;
  // One axis at a time is a pixel short while the other has 40, so width and height must both be
  // tested.
  for (const cv::Size size : {cv::Size(narrowest - 1, 40), {40, narrowest - 1}}) {
    EXPECT_THAT([&] { detect(cv::Mat(size, CV_8UC4, cv::Scalar::all(90))); },
                FailsWith("A frame of " + std::to_string(size.width) + " x " +
                          std::to_string(size.height) + " pixels is too small for the segmentor"));
  }
  EXPECT_EQ(detect(cv::Mat(narrowest, narrowest, CV_8UC4, cv::Scalar::all(90))).m_BoundaryType,
            Boundary::NOT_FOUND);
}

TEST_P(GenericDetector, LeavesAScaleOfNothingToOpenCV) {
  // Such a factor is the settings' fault whatever the frame, so it is not blamed on the frame.
  for (const float scale : {0.0f, -0.4f}) {
    configuration.setFloatValue(L"Segmentor.ScaleFactor", scale);
    detector.initialize(configuration, L"Generic");
    EXPECT_THROW(detect(cv::Mat(kPreviewSize, CV_8UC4, cv::Scalar::all(90))), cv::Exception)
        << scale;
  }
}

INSTANTIATE_TEST_SUITE_P(EdgeTypes, GenericDetector,
                         testing::Values("ColorEdge", "MainComponent", "MainComponentHLS",
                                         "MainComponentHSV", "MainComponentLuv", "MainComponentLab",
                                         "MaxColorVariation", "MaxColorVariationEdge"),
                         [](const auto& test) { return test.param; });

TEST(ImageSegmentor, RefusesAnUnknownEdgeType) {
  Configuration configuration = sampleConfiguration();
  // Edge types are compared with regard to case: ColorEdge is valid, colorEdge is not.
  configuration.setStringValue(L"Segmentor.EdgeType", "colorEdge");
  ImageSegmentor segmentor;
  // Without initialize the edge type is still empty, hence the empty brackets in the message.
  EXPECT_THAT([&] { segmentor.process(cv::Mat3b(9, 9)); },
              FailsWith("Segmentation edge type () not supported"));
  EXPECT_THAT([&] { segmentor.initialize(configuration, L"Segmentor"); },
              FailsWith("Configured segmentation edge type (colorEdge) not supported"));
}

}  // namespace
}  // namespace tavex::vel::machine_vision
