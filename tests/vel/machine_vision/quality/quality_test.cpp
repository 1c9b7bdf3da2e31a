/*
 * Checks the detectors for glare, shadow and clutter on flat frames with rectangles of known
 * brightness, where the expected share or count follows from the areas. Each detector is
 * configured from the sample configuration, then run on a frame, and only then asked for contours,
 * fractions or drawings, which come from that latest run. Unusable input and settings must raise a
 * runtime_error with a telling message.
 */
#include "tests/vel/machine_vision/fixtures.h"
#include "vel/machine_vision/quality/clutter_detector.h"
#include "vel/machine_vision/quality/glare_detector.h"
#include "vel/machine_vision/quality/shadow_detector.h"

namespace tavex::vel::machine_vision {
namespace {

const cv::Scalar kWhite = cv::Scalar::all(255);

cv::Mat plainFrame(int level) { return {kPreviewSize, CV_8UC3, cv::Scalar::all(level)}; }

// The section names the part of the sample configuration that the detector reads its settings
// from.
template <class Detector>
Detector configured(const wchar_t* section) {
  Detector detector;
  detector.configure(sampleConfiguration(), section);
  return detector;
}

TEST(Glare, IntensityCountsDownFromBelowWhite) {
  cv::Mat gray(100, 100, CV_8UC1, cv::Scalar(10)), histogram;
  gray(cv::Rect(0, 0, 50, 1)) = 200;
  gray.row(1) = 255;
  // Of 10000 pixels, 50 have the level 200 and 100 are white. A fraction of 0.005 asks for 50
  // pixels, which are reached at 200, giving 199; counting the white ones would have stopped the
  // search earlier. 0.006 asks for 60, which are never reached, so the minimum is returned.
  const struct {
    double fraction;
    int minimum, level;
  } cases[] = {{0.005, 100, 199}, {0.006, 100, 100}, {1e-5, 100, 255},
               {0.005, 255, 255}, {0.005, 254, 254}, {2, -5, -5}};
  for (const auto& test : cases) {
    EXPECT_EQ(findGlareIntensity(gray, test.fraction, test.minimum, histogram), test.level);
  }
}

TEST(Glare, HolesAndSpecksAreNoRegions) {
  cv::Mat frame = plainFrame(255);
  // The dark middle leaves a white border, which must count as one region and not as a second one
  // for its hole.
  frame(cv::Rect(50, 50, 1180, 620)) = cv::Scalar::all(120);
  auto detector = configured<GlareDetector>(L"Glare");
  EXPECT_LE(detector.detectGlare(frame), 1);
  EXPECT_EQ(detector.getGlareContours().size(), 1u);

  frame = plainFrame(120);
  frame(cv::Rect(600, 300, 8, 8)) = kWhite;
  EXPECT_EQ(detector.detectGlare(frame), 0);
  // The contours of the previous frame are gone as well.
  EXPECT_TRUE(detector.getGlareContours().empty());
}

TEST(Glare, IsMeasuredWithinAQuadrilateralAndRemoved) {
  cv::Mat frame = plainFrame(120);
  frame(cv::Rect(200, 200, 200, 300)) = cv::Scalar::all(250);
  auto detector = configured<GlareDetector>(L"Glare");
  detector.detectGlare(frame);
  // The patch spans 200 of the 400 columns over the full height, hence one half.
  EXPECT_NEAR(detector.getGlareFraction(boxCorners(200, 200, 600, 500)), 0.5, 0.05);
  // One area without glare, one with all four corners in a single point, and one with no corners.
  for (const Points& clear : {boxCorners(700, 200, 900, 500), Points(4), Points()}) {
    EXPECT_EQ(detector.getGlareFraction(clear), 0);
  }
  detector.removeGlare(frame);
  EXPECT_EQ(frame.at<cv::Vec3b>(300, 300), cv::Vec3b::all(125));
  EXPECT_EQ(frame.at<cv::Vec3b>(300, 800), cv::Vec3b::all(120));

  // A copy compares equal to the detector although it comes without contours.
  const GlareDetector copy = detector;
  EXPECT_TRUE(copy == detector);
  EXPECT_TRUE(copy.getGlareContours().empty());
}

TEST(Shadow, WithinADocumentIgnoresTheDeskAndMapsBackToTheFrame) {
  cv::Mat frame = plainFrame(30);
  frame(cv::Rect(300, 100, 600, 400)) = cv::Scalar::all(230);
  frame(cv::Rect(400, 200, 300, 200)) = cv::Scalar::all(110);
  auto detector = configured<ShadowDetector>(L"Shadow");
  // The shadow covers 300 x 200 of 600 x 400, a quarter. The desk is darker still and would raise
  // the share if it counted.
  EXPECT_NEAR(detector.detectShadows(frame, boxCorners(300, 100, 899, 499)), 0.25, 0.02);
  ASSERT_EQ(detector.getShadowContours().size(), 1u);
  EXPECT_THAT(orderedCornersOf(toRotatedRect(detector.getShadowContours()[0])),
              CornersNear(boxCorners(400, 200, 698, 398), 4));
}

TEST(Shadow, RefusesWhatItCannotMeasure) {
  auto detector = configured<ShadowDetector>(L"Shadow");
  const cv::Mat frame = plainFrame(100);
  EXPECT_THAT([&] { detector.averageLightness(cv::Mat1b(9, 9)); }, FailsWith("Only color images"));
  EXPECT_THAT([&] { ShadowDetector().detectShadows(frame); }, FailsWith("Invalid image size."));
  // Three corners are too few, and four equal ones enclose no area.
  for (const Points& corners : {Points(3), Points(4)}) {
    EXPECT_THAT([&] { detector.detectShadows(frame, corners); },
                FailsWith("Invalid document contour."));
  }
}

TEST(Clutter, CountsOnlyLongSegments) {
  cv::Mat frame = plainFrame(40);
  frame(cv::Rect(100, 100, 500, 400)) = kWhite;
  frame(cv::Rect(900, 100, 60, 60)) = kWhite;
  auto detector = configured<ClutterDetector>(L"Clutter");
  EXPECT_TRUE(detector == ClutterDetector());
  // The four sides of the large rectangle count, the 60 pixel sides of the small one do not.
  EXPECT_EQ(detector.detectClutter(frame), 4);
  cv::Mat canvas = plainFrame(0);
  detector.adornFrame(canvas);
  EXPECT_GT(cv::sum(canvas)[0], 255 * 800);
  EXPECT_THAT([&] { detector.detectClutter(cv::Mat1b(9, 9)); }, FailsWith("Only color images"));
}

TEST(Clutter, ChecksItsSettings) {
  const auto configure = [](int length, int size) {
    Configuration configuration = sampleConfiguration();
    configuration.setIntValue(L"Clutter.MinimumLineSegmentLength", length);
    configuration.setIntValue(L"Clutter.ScaledSize", size);
    ClutterDetector().configure(configuration, L"Clutter");
  };
  // The size of 1 is also too small, but the length is checked first and its message is the one
  // raised.
  EXPECT_THAT([&] { configure(10, 1); }, FailsWith("must be > 10."));
  EXPECT_THAT([&] { configure(11, 120); }, FailsWith("Scaled size is too small."));
  EXPECT_NO_THROW(configure(11, 121));
}

}  // namespace
}  // namespace tavex::vel::machine_vision
