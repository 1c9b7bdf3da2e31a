/*
 * Checks how cheques are found in camera frames, from whole detectors down to the geometry they
 * use. A front is located by its code line, whose position, direction and resolution tell where
 * the edges must lie, while a back has no such line and is searched by contrast and shape. The
 * detector tests place rendered pages in a frame at a known angle and compare the corners. The
 * later tests call the side search and the code line conversion with hand-made input, so that
 * grids, corridors and refusals can be checked as numbers.
 */
#include <cstring>

#include "tests/vel/machine_vision/detectors/detector_fixtures.h"
#include "vel/machine_vision/detectors/cheque/check_detector.h"
#include "vel/machine_vision/detectors/cheque/check_side.h"
#include "vel/machine_vision/detectors/cheque/code_line_feature.h"

namespace tavex::vel::machine_vision {
namespace {

cv::Mat front() { return test_support::render_cheque(test_support::kChequeCodeLine, 160); }
// The default height gives 440 / 960 = 0.458, the aspect ratio that the side search tests also
// use.
cv::Mat back(int height = 440) { return test_support::blank_page({960, height}, 225); }

TEST(CheckFrontDetector, FindsATiltedChequeInEveryDirection) {
  SampleDetector detector(L"ChequeFront");
  // The angles lie 7 degrees beside the four right-angled positions, on both sides for the upright
  // ones, and the direction must snap to the nearest.
  for (const auto& [degrees, direction] :
       {std::pair{7.f, 1}, {173, 2}, {83, 3}, {97, 3}, {263, 4}, {277, 4}}) {
    SCOPED_TRACE(degrees);
    const Shot shot = shoot(front(), degrees);
    const DetectedDocument cheque = detector.see(shot.frame);
    const Feature& codeLine = cheque.m_ReferenceFeature;
    EXPECT_EQ(codeLine.m_FeatureType, Feature::PERSONAL_CHECK);
    EXPECT_EQ(codeLine.m_Direction, direction);
    // The cheque is rendered at 160 dpi, so this allows an error of a tenth.
    EXPECT_NEAR(codeLine.m_DPI, 160, 16);
    EXPECT_THAT(codeLine.m_Values, testing::ElementsAre(testing::StartsWith(L"C123456780C")));
    EXPECT_EQ(cheque.m_Boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
    EXPECT_THAT(cheque.m_Boundary.m_Corners, CornersNear(shot.corners, 12));
  }
}

TEST(CheckFrontDetector, ARemovedChequeIsGoneUnlessTheLastInformationIsAskedFor) {
  SampleDetector detector(L"ChequeFront");
  const cv::Mat frame = shoot(front(), 0).frame;
  const DetectedDocument first = detector.see(frame);
  ASSERT_EQ(first.m_Boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
  EXPECT_EQ(detector.see(frame, {.RunLocalSearch = true}).m_Boundary.m_BoundaryType,
            Boundary::WHOLE_OBJECT);

  // A back carries no code line, so whatever is found in this frame comes from the first one.
  const cv::Mat unreadable = shoot(back(), 0).frame;
  // Either switch alone is enough to bring back the earlier result: switching detection off, or
  // asking for the last information.
  for (const ReferenceFeatureConfig switches :
       {ReferenceFeatureConfig{.RunDetection = false}, {.ReuseLastInformation = true}}) {
    const DetectedDocument remembered = detector.see(unreadable, switches);
    EXPECT_EQ(remembered.m_ReferenceFeature.m_FeatureType, Feature::PERSONAL_CHECK);
    EXPECT_THAT(remembered.m_Boundary.m_Corners, CornersNear(first.m_Boundary.m_Corners, 6));
  }

  // Without a switch the same frame reports nothing, neither a feature nor a boundary.
  const DetectedDocument gone = detector.see(unreadable);
  EXPECT_EQ(gone.m_ReferenceFeature.m_FeatureType, Feature::NOT_FOUND);
  EXPECT_EQ(gone.m_Boundary.m_BoundaryType, Boundary::NOT_FOUND);
  // An empty frame is an error, not a frame without a cheque.
  EXPECT_THAT([&] { detector.see(cv::Mat()); }, FailsWith("Image load error (QpxImage::fromMat -"));
}

TEST(CheckDetector, AFrameWithoutACodeLineIsABackOfTheConfiguredShape) {
  SampleDetector detector(L"Cheque");
  EXPECT_EQ(detector.see(shoot(front(), 0).frame).m_DetectorName, L"CheckFrontDetector");

  const Shot shot = shoot(back(), -6);
  const DetectedDocument found = detector.see(shot.frame);
  EXPECT_EQ(found.m_DetectorName, L"CheckBackDetector");
  EXPECT_EQ(found.m_Boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
  // The tolerance is twice that for fronts, as no code line helps to place the edges.
  EXPECT_THAT(found.m_Boundary.m_Corners, CornersNear(shot.corners, 24));
  EXPECT_TRUE(detector->getProcessedImage().empty());

  // 560 / 960 = 0.583 is far from the configured 0.458, so none of the four edges is trusted.
  const cv::Mat tooHigh = shoot(back(560), 0).frame;
  EXPECT_EQ(detector.see(tooHigh).m_Boundary.m_IsEdgeConfident, Flags(4, false));

  Configuration anyBack = sampleConfiguration();
  anyBack.setBoolValue(L"Cheque.IsFrontExpected", false);
  // A ratio of 0 lifts the demand on the shape, and the page refused above becomes a whole object.
  anyBack.setFloatValue(L"ChequeSides.AspectRatio", 0);
  SampleDetector backs(L"Cheque", anyBack);
  EXPECT_EQ(backs.see(tooHigh).m_Boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
  // With no front expected, even a page with a readable code line goes to the back detector.
  EXPECT_EQ(backs.see(shoot(front(), 0).frame).m_DetectorName, L"CheckBackDetector");
}

CheckSide sidesWith(float contrastThreshold, float aspectRatio = 0.458f) {
  Configuration configuration = sampleConfiguration();
  configuration.setFloatValue(L"ChequeSides.ContrastThreshold", contrastThreshold);
  configuration.setFloatValue(L"ChequeSides.AspectRatio", aspectRatio);
  CheckSide sides;
  sides.initialize(configuration, L"ChequeSides");
  return sides;
}

Feature codeLineFacing(int direction, int dpi = 150) {
  Feature feature;
  feature.m_FeatureType = Feature::PERSONAL_CHECK;
  feature.m_Direction = direction;
  feature.m_DPI = dpi;
  return feature;
}

TEST(CheckSide, ABackIsSampledAtEveryOtherStepOfAFront) {
  const cv::Mat frame(1080, 1920, CV_8UC4, cv::Scalar::all(90));
  const std::optional<ChequeSideSearch> back = sidesWith(30).Init_BACK(frame);
  ASSERT_TRUE(back);
  // A step of 10 pixels divides 1920 x 1080 into 192 x 108 samples. The front below uses 5 and so
  // gets 384 x 216.
  EXPECT_EQ(back->plan.step, 10);
  EXPECT_EQ(back->plan.grid, cv::Size(192, 108));
  EXPECT_EQ(back->edges.colors.pitch, 10);
  EXPECT_EQ(back->edges.colors.half, 5);
  // The setting of 30 is used as it is for a back, giving level 225, whereas a front works with 20
  // and level 235.
  EXPECT_EQ(back->edges.thresholds.contrast, 255 - 225);
  EXPECT_EQ(back->plan.settings.level_b, 225);
  EXPECT_EQ(back->plan.settings.top_angle_tolerance, 30);
  EXPECT_FLOAT_EQ(back->rules.aspect, 0.458f);
  // A ratio above 1 is inverted, so width over height and height over width describe the same
  // shape.
  EXPECT_EQ(sidesWith(30, 2.2f).Init_BACK(frame)->rules.aspect, 1 / 2.2f);
  EXPECT_EQ(sidesWith(30, 0).Init_BACK(frame)->plan.settings.side_angle_tolerance, 3);

  const std::optional<ChequeSideSearch> front =
      sidesWith(30).Init_FRONT(frame, codeLineFacing(1), {300, 900}, {1500, 910});
  ASSERT_TRUE(front);
  EXPECT_EQ(front->plan.step, 5);
  EXPECT_EQ(front->plan.grid, cv::Size(384, 216));
  EXPECT_EQ(front->edges.colors.half, 2);
  EXPECT_EQ(front->edges.thresholds.contrast, 255 - 235);
  EXPECT_EQ(front->plan.settings.level_a, 235);
  // A front takes no aspect ratio from the settings, although 0.458 is configured.
  EXPECT_EQ(front->rules.aspect, -1);

  const cv::Mat grey(1080, 1920, CV_8UC1, cv::Scalar::all(90));
  // One-channel frames are refused for both sides with an empty result, not an exception.
  EXPECT_FALSE(sidesWith(30).Init_BACK(grey));
  EXPECT_FALSE(sidesWith(30).Init_FRONT(grey, codeLineFacing(1), {300, 900}, {1500, 910}));
}

TEST(CheckSide, RefusesACodeLineThatRunsBackwardsOrSlantsByThirtyDegrees) {
  const cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar::all(90));
  const CheckSide sides = sidesWith(50);
  for (int direction : {1, 2}) {
    // The end lies left of the start. Directions 1 and 2 both expect a line that runs to the
    // right, even though 2 is upside down.
    EXPECT_FALSE(sides.Init_FRONT(frame, codeLineFacing(direction), {100, 500}, {50, 510}));
  }
  for (int direction : {1, 2, 3, 4}) {
    // 480 down over 800 across is a slant of about 31 degrees. For directions 3 and 4 the same
    // line is even further from the vertical.
    EXPECT_FALSE(sides.Init_FRONT(frame, codeLineFacing(direction), {100, 500}, {900, 980}));
    // A line without length has no direction to check.
    EXPECT_FALSE(sides.Init_FRONT(frame, codeLineFacing(direction), {100, 500}, {100, 500}));
  }
  // Direction 3 expects the line to run down the frame, and this one runs up.
  EXPECT_FALSE(sides.Init_FRONT(frame, codeLineFacing(3), {100, 500}, {110, 400}));
  EXPECT_FALSE(sides.Init_FRONT(frame, codeLineFacing(0), {100, 500}, {900, 500}));
  // 10 across over 400 down is about 1.4 degrees from the vertical, well within the limit.
  EXPECT_TRUE(sides.Init_FRONT(frame, codeLineFacing(3), {100, 500}, {110, 900}));
}

TEST(CheckSide, CorridorsBesideALineAlongTheRightBorderStayInTheFrame) {
  const cv::Mat frame(720, 1280, CV_8UC4, cv::Scalar::all(90));
  const std::optional<ChequeSideSearch> search =
      sidesWith(50).Init_FRONT(frame, codeLineFacing(4, 450), {1277, 100}, {1277, 600});
  ASSERT_TRUE(search);
  const PerSide<Corridor>& corridors = search->plan.corridors;
  // The gap kept on either side of the line, 52.65 pixels at 450 dpi.
  const double character = 450 * 0.117;
  EXPECT_DOUBLE_EQ(corridors.right.from, 1277 + character);
  // The last column of the frame. The corridor would start at 1329.65, so its start lies beyond
  // its end.
  EXPECT_DOUBLE_EQ(corridors.right.to, 1279);
  EXPECT_DOUBLE_EQ(corridors.left.from, 0);
  // 0.75 * 2.6 * 450 = 877.5 pixels left of the line, which puts the corridor's end at 399.5.
  EXPECT_NEAR(corridors.left.to, 1277 - 0.75 * 2.6 * 450, 1e-6);
  EXPECT_DOUBLE_EQ(corridors.top.to, 100 - character);
  EXPECT_DOUBLE_EQ(corridors.bottom.from, 600 + character);
  EXPECT_DOUBLE_EQ(corridors.bottom.to, 719);
}

TEST(CheckFrontDetector, RotateTurnsAboutTheCentreWithTheSineAndCosineExchangedOnRequest) {
  cv::Point2d point(3, 1);
  // The offset from the centre (1, 1) goes from (2, 0) to (0, 2), a quarter turn with cosine 0 and
  // sine 1.
  CheckFrontDetector::rotate(point, 1, 1, 0, 1, false);
  EXPECT_NEAR(cv::norm(point - cv::Point2d(1, 3)), 0, 1e-12);
  // Continues from the turned point. The two values are passed in the opposite order and the flag
  // swaps them back, so this is another quarter turn.
  CheckFrontDetector::rotate(point, 1, 1, 1, 0, true);
  EXPECT_NEAR(cv::norm(point - cv::Point2d(-1, 1)), 0, 1e-12);
}

// Of a personal cheque at 100 dpi with its centre at (500, 500), turned clockwise.
check_info_type codeLineOfCheque(double degrees, int direction) {
  const auto placed = [&](double x) {
    // OpenCV counts positive angles counter-clockwise, hence the minus sign.
    const cv::Matx23d turn = cv::getRotationMatrix2D_({500, 500}, -degrees, 1);
    return cv::Point2d(turn * cv::Vec3d(x, 607.5, 1));
  };
  // Upright, the cheque covers x from 200 to 800 and y from 362.5 to 637.5. The line thus starts
  // 30 pixels from the left edge and runs 30 pixels above the bottom one.
  cv::Point2d start = placed(230);
  cv::Point2d end = placed(600);
  // Directions 2 and 4 read leftwards or upwards, but the record still names the left or upper end
  // as the start.
  if (direction % 2 == 0) std::swap(start, end);
  check_info_type record{};
  record.found = 1;
  record.position = direction;
  record.dpi = 100;
  record.start_x = start.x, record.start_y = start.y;
  record.end_x = end.x, record.end_y = end.y;
  return record;
}

TEST(CodeLineFeature, ProjectsTheChequeAtAnyAngle) {
  for (const auto& [degrees, direction] :
       {std::pair{0.f, 1}, {-10, 1}, {190, 2}, {90, 3}, {100, 3}, {270, 4}, {260, 4}}) {
    Feature feature;
    getInfoFromMicr(codeLineOfCheque(degrees, direction), true, feature);
    // 600 x 275 pixels are the size of the cheque at 100 dpi. The corners must match in order too,
    // not just as a set.
    EXPECT_THAT(feature.m_ProjectedCorners,
                CornersNear(orderedCornersOf({{500, 500}, cv::Size2f(600, 275), degrees}), 10))
        << degrees;
  }
}

TEST(CodeLineFeature, DependsOnNothingThatAnEarlierFrameLeft) {
  // One object is passed to all the calls below, so a value left over from an earlier call would
  // show up in a later check.
  Feature feature;
  // Direction 0 outweighs the record's found flag, and nothing is reported.
  getInfoFromMicr(codeLineOfCheque(0, 0), false, feature);
  EXPECT_EQ(feature.m_FeatureType, Feature::NOT_FOUND);

  check_info_type record = codeLineOfCheque(0, 1);
  // A group enclosed in two P before the C group marks a business cheque.
  std::strcpy(record.text, "P1234P C123456780C");
  getInfoFromMicr(record, false, feature);
  EXPECT_EQ(feature.m_FeatureType, Feature::BUSINESS_CHECK);

  // A single P at the end does not, so the type has to change back.
  std::strcpy(record.text, "C1234C 5678P");
  getInfoFromMicr(record, false, feature);
  EXPECT_EQ(feature.m_FeatureType, Feature::PERSONAL_CHECK);

  std::strcpy(record.text, "P1234P C123456780C");
  // The text now ends after P12. The opening P has no partner, and what follows the end must not
  // be read, or the cheque would count as a business one.
  record.text[3] = '\0';
  getInfoFromMicr(record, false, feature);
  EXPECT_EQ(feature.m_FeatureType, Feature::PERSONAL_CHECK);
  EXPECT_THAT(feature.m_Values, testing::ElementsAre(L"P12"));
}

}  // namespace
}  // namespace tavex::vel::machine_vision
