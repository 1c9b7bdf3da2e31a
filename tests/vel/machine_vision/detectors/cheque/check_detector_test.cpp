#include <cstring>

#include "tests/vel/machine_vision/detectors/detector_fixtures.h"
#include "vel/machine_vision/detectors/cheque/code_line_feature.h"

namespace tavex::vel::machine_vision {
namespace {

cv::Mat front() { return test_support::render_cheque(test_support::kChequeCodeLine, 160); }
cv::Mat back(int height = 440) { return test_support::blank_page({960, height}, 225); }

TEST(CheckFrontDetector, FindsATiltedChequeInEveryDirection) {
  SampleDetector detector(L"ChequeFront");
  for (const auto& [degrees, direction] :
       {std::pair{7.f, 1}, {173, 2}, {83, 3}, {97, 3}, {263, 4}, {277, 4}}) {
    SCOPED_TRACE(degrees);
    const Shot shot = shoot(front(), degrees);
    const DetectedDocument cheque = detector.see(shot.frame);
    const Feature& codeLine = cheque.m_ReferenceFeature;
    EXPECT_EQ(codeLine.m_FeatureType, Feature::PERSONAL_CHECK);
    EXPECT_EQ(codeLine.m_Direction, direction);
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

  const cv::Mat unreadable = shoot(back(), 0).frame;
  for (const ReferenceFeatureConfig switches :
       {ReferenceFeatureConfig{.RunDetection = false}, {.ReuseLastInformation = true}}) {
    const DetectedDocument remembered = detector.see(unreadable, switches);
    EXPECT_EQ(remembered.m_ReferenceFeature.m_FeatureType, Feature::PERSONAL_CHECK);
    EXPECT_THAT(remembered.m_Boundary.m_Corners, CornersNear(first.m_Boundary.m_Corners, 6));
  }

  const DetectedDocument gone = detector.see(unreadable);
  EXPECT_EQ(gone.m_ReferenceFeature.m_FeatureType, Feature::NOT_FOUND);
  EXPECT_EQ(gone.m_Boundary.m_BoundaryType, Boundary::NOT_FOUND);
  EXPECT_THAT([&] { detector.see(cv::Mat()); }, FailsWith("Image load error (QpxImage::fromMat -"));
}

TEST(CheckDetector, AFrameWithoutACodeLineIsABackOfTheConfiguredShape) {
  SampleDetector detector(L"Cheque");
  EXPECT_EQ(detector.see(shoot(front(), 0).frame).m_DetectorName, L"CheckFrontDetector");

  const Shot shot = shoot(back(), -6);
  const DetectedDocument found = detector.see(shot.frame);
  EXPECT_EQ(found.m_DetectorName, L"CheckBackDetector");
  EXPECT_EQ(found.m_Boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
  EXPECT_THAT(found.m_Boundary.m_Corners, CornersNear(shot.corners, 24));
  EXPECT_TRUE(detector->getProcessedImage().empty());

  const cv::Mat tooHigh = shoot(back(560), 0).frame;
  EXPECT_EQ(detector.see(tooHigh).m_Boundary.m_IsEdgeConfident, Flags(4, false));

  Configuration anyBack = sampleConfiguration();
  anyBack.setBoolValue(L"Cheque.IsFrontExpected", false);
  anyBack.setFloatValue(L"ChequeSides.AspectRatio", 0);
  SampleDetector backs(L"Cheque", anyBack);
  EXPECT_EQ(backs.see(tooHigh).m_Boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
  EXPECT_EQ(backs.see(shoot(front(), 0).frame).m_DetectorName, L"CheckBackDetector");
}

// Of a personal cheque at 100 dpi with its centre at (500, 500), turned clockwise.
check_info_type codeLineOfCheque(double degrees, int direction) {
  const auto placed = [&](double x) {
    const cv::Matx23d turn = cv::getRotationMatrix2D_({500, 500}, -degrees, 1);
    return cv::Point2d(turn * cv::Vec3d(x, 607.5, 1));
  };
  cv::Point2d start = placed(230);
  cv::Point2d end = placed(600);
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
    EXPECT_THAT(feature.m_ProjectedCorners,
                CornersNear(orderedCornersOf({{500, 500}, cv::Size2f(600, 275), degrees}), 10))
        << degrees;
  }
}

TEST(CodeLineFeature, DependsOnNothingThatAnEarlierFrameLeft) {
  Feature feature;
  getInfoFromMicr(codeLineOfCheque(0, 0), false, feature);
  EXPECT_EQ(feature.m_FeatureType, Feature::NOT_FOUND);

  check_info_type record = codeLineOfCheque(0, 1);
  std::strcpy(record.text, "P1234P C123456780C");
  getInfoFromMicr(record, false, feature);
  EXPECT_EQ(feature.m_FeatureType, Feature::BUSINESS_CHECK);

  record.text[3] = '\0';
  getInfoFromMicr(record, false, feature);
  EXPECT_EQ(feature.m_FeatureType, Feature::PERSONAL_CHECK);
  EXPECT_THAT(feature.m_Values, testing::ElementsAre(L"P12"));
}

}  // namespace
}  // namespace tavex::vel::machine_vision
