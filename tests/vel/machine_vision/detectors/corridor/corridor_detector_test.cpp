#include "tests/vel/machine_vision/detectors/detector_fixtures.h"
#include "vel/machine_vision/detectors/corridor/mrz_corridor_detector.h"

namespace tavex::vel::machine_vision {
namespace {

TEST(CorridorDetector, EveryEdgeBuilderFindsACardInFramesOfAnySize) {
  for (const auto& [gradients, fullScale] :
       {std::pair{true, true}, {false, true}, {false, false}}) {
    Configuration configuration = sampleConfiguration();
    configuration.setBoolValue(L"Corridor.UseFeatureB", gradients);
    configuration.setBoolValue(L"Corridor.UseFullScaleImage", fullScale);
    SampleDetector detector(L"Corridor", configuration);
    for (const cv::Size size : {kPreviewSize, {480, 320}, {160, 90}}) {
      SCOPED_TRACE(testing::Message() << gradients << fullScale << size);
      const Shot shot = shoot(test_support::render_card(size.width / 5.5), 2, size);
      const Boundary boundary = detector.see(shot.frame).m_Boundary;
      EXPECT_EQ(boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
      EXPECT_THAT(boundary.m_Corners, CornersNear(shot.corners, 12));
    }
    EXPECT_EQ(detector.see(cv::Mat()).m_Boundary, Boundary());
  }
}

TEST(CorridorDetector, EachSideLiesOnTheOuterBorderOfItsBandOfEdges) {
  // A light card on columns 300 to 980 and rows 150 to 580. A grid cell stands for 3 x 3 pixels;
  // smoothing spreads the gradient of a border over three cells. A position votes when an edge
  // cell lies beside it, for its line and the next. The side is the outer line of the band of best
  // lines, and each corner lies half a cell beyond the sides.
  cv::Mat frame(kPreviewSize, CV_8UC4, cv::Scalar::all(50));
  frame(cv::Rect(300, 150, 681, 431)) = cv::Scalar::all(220);
  const struct {
    const wchar_t* maxRotation;
    Points corners;
  } cases[] = {
      {L"0", boxCorners(295.5f, 145.5f, 988.5f, 586.5f)},
      // A band three cells wide gathers as many votes over a range of angles, of which the lowest
      // wins: the sides turn by up to 1.35 degrees.
      {L"3.5", {{297.10f, 147.08f}, {988.08f, 143.81f}, {977.99f, 575.69f}, {292.99f, 585.34f}}},
  };
  for (const auto& [maxRotation, corners] : cases) {
    Configuration configuration;
    configuration.loadFromString(
        L"<Configuration><Section name=\"Bare\">"
        L"<Parm name=\"DetectorType\" type=\"string\" value=\"CorridorDetector\"/>"
        L"<Parm name=\"MaxRotationAngles\" type=\"double\" value=\"" +
        std::wstring(maxRotation) + L"\"/></Section></Configuration>");
    const Boundary boundary = SampleDetector(L"Bare", configuration).see(frame).m_Boundary;
    EXPECT_EQ(boundary.m_BoundaryType, Boundary::WHOLE_OBJECT) << maxRotation;
    EXPECT_THAT(boundary.m_Corners, CornersNear(corners, 0.01)) << maxRotation;
  }
}

TEST(CorridorDetector, ASideOutOfViewLiesOnTheBorderAndIsNotConfident) {
  SampleDetector detector(L"Corridor");
  cv::Mat frame = emptyDesk();
  frame(cv::Rect(300, 150, 980, 430)) = cv::Scalar::all(220);
  Boundary boundary = detector.see(frame).m_Boundary;
  EXPECT_EQ(boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
  EXPECT_EQ(boundary.m_IsEdgeConfident, (Flags{true, false, true, true}));
  EXPECT_EQ(confidentSidesOf(boundary), (Flags{true, true, false, true}));
  EXPECT_THAT(boundary.m_Corners, CornersNear(boxCorners(300, 150, 1279, 580), 12));

  frame(cv::Rect(0, 150, 300, 430)) = cv::Scalar::all(220);
  EXPECT_EQ(detector.see(frame).m_Boundary.m_BoundaryType, Boundary::PARTIAL_OBJECT);
}

TEST(CorridorDetector, TheSettingsChooseAmongCompetingSides) {
  // A card with a light tab beside it.
  cv::Mat frame = emptyDesk();
  frame(cv::Rect(300, 150, 680, 430)) = cv::Scalar::all(140);
  frame(cv::Rect(980, 150, 200, 430)) = cv::Scalar::all(230);
  const auto rightEdgeWith = [&](const wchar_t* key, float value) {
    Configuration configuration = sampleConfiguration();
    configuration.setFloatValue(key, value);
    return SampleDetector(L"Corridor", configuration).see(frame).m_Boundary.m_Corners.at(1).x;
  };
  EXPECT_NEAR(rightEdgeWith(L"Corridor.AspectRatio", -1), 1180, 8);
  EXPECT_NEAR(rightEdgeWith(L"Corridor.AspectRatio", 0.63f), 980, 8);
  EXPECT_NEAR(rightEdgeWith(L"Corridor.RightEndRatio", 0.85f), 980, 8);
}

TEST(MrzCorridorDetector, CorridorsReachAMarginAroundTheOutlineWithinTheFrame) {
  const PerSide<CorridorRatios> corridors =
      corridorsAround({{100, 200}, {500, 210}, {505, 460}, {95, 450}}, 0.08f, {640, 480});
  std::vector<float> ratios;
  for (Side side : kAllSides)
    ratios.insert(ratios.end(), {corridors[side].start, corridors[side].end});
  EXPECT_THAT(ratios, testing::Pointwise(testing::FloatNear(1e-5f),
                                         {0.097188f, 0.2075f, 0.73f, 0.840312f, 0.373333f,
                                          0.480833f, 0.894167f, 1.0f}));
}

TEST(MrzCorridorDetector, BothRoadsFindTheTopThatTheZoneDoesNotTell) {
  // An identity card is lower than the page that the first stage assumes.
  const Shot shot = shoot(test_support::render_mrz_document(test_support::kIdCardZone, 250), 182);
  for (const bool useMrzDetector : {false, true}) {
    Configuration configuration = sampleConfiguration();
    configuration.setBoolValue(L"MrzCorridor.UseMrzDetector", useMrzDetector);
    configuration.setFloatValue(L"MrzCorridor.MarginRatio", 0.15f);
    SampleDetector detector(L"MrzCorridor", configuration);
    const DetectedDocument card = detector.see(shot.frame);
    EXPECT_EQ(card.m_DetectorName, L"MrzCorridorDetector");
    EXPECT_TRUE(card.m_Boundary.AreAllEdgesConfident());
    EXPECT_THAT(card.m_Boundary.m_Corners, CornersNear(shot.corners, 12));
    EXPECT_EQ(detector.see(emptyDesk()).m_Boundary.m_BoundaryType, Boundary::NOT_FOUND);
  }
}

TEST(MrzCorridorDetector, AnUnrefinedOutlineListsItsFlagsAsTheSidesLieInTheFrame) {
  Configuration configuration = sampleConfiguration();
  configuration.setBoolValue(L"MrzCorridor.UseMrzDetector", false);
  configuration.setFloatValue(L"Corridor.ContrastThreshold", 255);
  SampleDetector detector(L"MrzCorridor", configuration);
  // The top is never sought, and the side where the reading begins merges with the desk.
  cv::Mat page;
  cv::copyMakeBorder(passportAt(180), page, 0, 0, 150, 0, cv::BORDER_REPLICATE);
  Flags expected = {false, false, true, true};
  for (const float degrees : {0, 90, 180, 270}) {
    EXPECT_EQ(detector.see(shoot(page, degrees).frame).m_Boundary.m_IsEdgeConfident, expected)
        << degrees;
    std::rotate(expected.begin(), expected.end() - 1, expected.end());
  }
}

}  // namespace
}  // namespace tavex::vel::machine_vision
