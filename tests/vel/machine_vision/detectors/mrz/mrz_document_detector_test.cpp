/*
 * Checks the search for a document by its machine-readable zone, first as a whole and then in its
 * parts. The tests of the whole render a passport or card, mostly place it with shoot(), which
 * also gives the true corners, and pass the frame to a detector set up from the Mrz section. A
 * detector carries its last result into the next frame, so some tests show a frame twice or follow
 * it with an empty desk. The later tests call the line check, the point mapping, the side search
 * and the line clustering directly with made-up geometry.
 */
#include "vel/machine_vision/detectors/mrz/mrz_document_detector.h"

#include "tests/vel/machine_vision/detectors/detector_fixtures.h"

namespace tavex::vel::machine_vision {
namespace {

// For tests that check only geometry: the zone is located but its text is not read.
constexpr ReferenceFeatureConfig kNoReading = {.RunRecognition = false};

TEST(MrzDocumentDetector, FindsATiltedPassportInEveryDirection) {
  const cv::Mat passport = passportAt(170);
  struct Case {
    float degrees;
    int direction;
    Flags confident;  // All but the document's top.
  };
  // The flags run left, top, right, bottom in the frame, so the false one moves with the
  // document's top. At 72 degrees clockwise the top points right, and the third flag is false; at
  // 176 it points down, and the fourth is.
  for (const Case& turn : {Case{4, 1, {true, false, true, true}},
                           {176, 2, {true, true, true, false}},
                           {72, 3, {true, true, false, true}},
                           {288, 4, {false, true, true, true}}}) {
    SCOPED_TRACE(turn.degrees);
    // For 72 and 288 degrees the nearest quarter is odd, so shoot() swaps the frame to 1000 x
    // 1280.
    const Shot shot = shoot(passport, turn.degrees, {1280, 1000});
    SampleDetector detector(L"Mrz");
    const DetectedDocument found = detector.see(shot.frame, kNoReading);
    EXPECT_EQ(found.m_ReferenceFeature.m_Direction, turn.direction);
    EXPECT_EQ(found.m_Boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
    EXPECT_THAT(found.m_Boundary.m_Corners, CornersNear(shot.corners, 15));
    EXPECT_EQ(confidentSidesOf(found.m_Boundary), turn.confident);
    // The next frame searches only the zone's band.
    EXPECT_EQ(detector.see(shot.frame, kNoReading).m_Boundary, found.m_Boundary);
  }
}

TEST(MrzDocumentDetector, TheScaleIsTrueForEachFrame) {
  Configuration configuration = sampleConfiguration();
  configuration.setFloatValue(L"Mrz.ScalingFactor", 0.96f);
  SampleDetector detector(L"Mrz", configuration);
  for (const auto& [size, dpi] : {std::pair{cv::Size(2560, 1440), 350}, {{800, 560}, 120}}) {
    const Shot shot = shoot(passportAt(dpi), 0, size);
    const DetectedDocument found = detector.see(shot.frame, kNoReading);
    // The tolerances grow with the input: 35 DPI and 32 pixels for the large frame, 12 DPI and 10
    // pixels for the small one.
    EXPECT_NEAR(found.m_ReferenceFeature.m_DPI, dpi, dpi / 10);
    EXPECT_THAT(found.m_Boundary.m_Corners, CornersNear(shot.corners, size.width / 80));

    // With detection switched off the last document comes back unchanged, though the desk is
    // empty. The next call detects again and must drop both the boundary and the DPI.
    EXPECT_EQ(detector.see(emptyDesk(), {.RunDetection = false}), found);
    const DetectedDocument gone = detector.see(emptyDesk());
    EXPECT_EQ(gone.m_Boundary.m_BoundaryType, Boundary::NOT_FOUND);
    EXPECT_EQ(gone.m_ReferenceFeature.m_DPI, -1);
    EXPECT_TRUE(gone.m_IsInternalContrastLow);
  }
}

TEST(MrzDocumentDetector, ASideThatMergesWithTheDeskLiesOnTheFramesBorder) {
  cv::Mat frame;
  // Repeating the page's last column 60 times leaves no edge on the right. The desk is then added
  // on the other three sides only, so the page runs into the frame's right border.
  cv::copyMakeBorder(passportAt(150), frame, 0, 0, 0, 60, cv::BORDER_REPLICATE);
  cv::copyMakeBorder(frame, frame, 100, 100, 100, 0, cv::BORDER_CONSTANT, cv::Scalar::all(60));
  const Boundary boundary = SampleDetector(L"Mrz").see(frame, kNoReading).m_Boundary;
  EXPECT_EQ(boundary.m_BoundaryType, Boundary::PARTIAL_OBJECT);
  EXPECT_EQ(boundary.m_IsEdgeConfident, (Flags{true, false, false, true}));
  // Corners run clockwise from the top left, so index 2 is the bottom right.
  EXPECT_NEAR(boundary.m_Corners[2].x, frame.cols, 4);
}

TEST(MrzDocumentDetector, ABrokenZoneIsJoinedByTheSecondSearch) {
  test_support::Lines zone = test_support::kPassportZone;
  // Two blanks replace two characters, so the line keeps its length but a line of 44 falls into
  // pieces of 27 and 15. The zone is a copy, and the shared constant stays whole.
  for (std::string& line : zone) line.replace(27, 2, "  ");
  const Shot shot = shoot(test_support::render_mrz_document(zone, 180), 0);
  const DetectedDocument found = SampleDetector(L"Mrz").see(shot.frame, kNoReading);
  EXPECT_EQ(found.m_Boundary.m_BoundaryType, Boundary::WHOLE_OBJECT);
  EXPECT_THAT(found.m_Boundary.m_Corners, CornersNear(shot.corners, 15));
}

TEST(MrzDocumentDetector, TheEngineFindsTheThreeLinesOfACard) {
  const cv::Mat card = test_support::render_mrz_document(test_support::kIdCardZone, 230);
  for (const auto& [degrees, direction] : {std::pair{180.f, 2}, {270, 4}}) {
    SampleDetector detector(L"Mrz");
    const cv::Mat frame = shoot(card, degrees).frame;
    // The second round starts from what the first left in the detector and must give the same
    // answer.
    for (int repeat = 0; repeat < 2; ++repeat) {
      const DetectedDocument found = detector.see(frame);
      const Feature& zone = found.m_ReferenceFeature;
      EXPECT_EQ(zone.m_Direction, direction);
      ASSERT_EQ(zone.m_Values.size(), 3u);
      // Values stand in reading order, so index 2 is the card's third line even when the frame
      // shows it upside down.
      EXPECT_EQ(jnx::utilities::Io::toUTF8(zone.m_Values[2]), test_support::kIdCardZone[2]);
      EXPECT_EQ(found.m_Boundary.m_BoundaryType, Boundary::PARTIAL_OBJECT);
      EXPECT_EQ(zone.m_ProjectedCorners, found.m_Boundary.m_Corners);
    }
  }
}

TEST(MrzDocumentDetector, IsGoodMrzWantsOneWholeLineOrTwoOfWhichOneIsLong) {
  const auto linesOf = [](std::initializer_list<int> counts) {
    std::vector<TextLine> lines;
    for (int count : counts) lines.emplace_back(count, cv::Rect(0, 0, 8, 10));
    return lines;
  };
  EXPECT_TRUE(MRZDocumentDetector::isGoodMrz(linesOf({44}), 1, 22));
  // A lone line of 39 is too short although it exceeds 22, while in a pair one line of at least
  // that length is enough: 30 and 25 pass, 21 and 20 do not. Two lines announced as one fail, as
  // do three lines or none.
  EXPECT_FALSE(MRZDocumentDetector::isGoodMrz(linesOf({39}), 1, 22));
  EXPECT_TRUE(MRZDocumentDetector::isGoodMrz(linesOf({30, 25}), 2, 22));
  EXPECT_FALSE(MRZDocumentDetector::isGoodMrz(linesOf({21, 20}), 2, 22));
  EXPECT_FALSE(MRZDocumentDetector::isGoodMrz(linesOf({44, 44}), 1, 22));
  EXPECT_FALSE(MRZDocumentDetector::isGoodMrz(linesOf({44, 44, 44}), 3, 22));
  EXPECT_FALSE(MRZDocumentDetector::isGoodMrz({}, 0, 22));
}

// For kUp the point (5, 7) stays as it is, and for kDown its row becomes 480 - 7 = 473. For kLeft
// the flag matters: (-4, 485) without it, (4, 475) with it. An unknown top gives the origin.
TEST(MrzDocumentDetector, RotateMapsAPointForEachTop) {
  // A shift of (10, 20) about the centre (1, 2) of a 640 x 480 frame.
  const cv::Matx23d shift(1, 0, 10, 0, 1, 20);
  const cv::Size size(640, 480);
  const struct {
    MrzDocumentTop top;
    bool back;
    cv::Point2d expected;
  } cases[] = {
      {MrzDocumentTop::kUp, false, {5, 7}},      {MrzDocumentTop::kDown, true, {5, 473}},
      {MrzDocumentTop::kLeft, false, {-4, 485}}, {MrzDocumentTop::kLeft, true, {4, 475}},
      {MrzDocumentTop::kRight, false, {4, 5}},   {MrzDocumentTop::kRight, true, {484, 645}},
      {MrzDocumentTop::kUnknown, false, {0, 0}},
  };
  for (const auto& [top, back, expected] : cases) {
    EXPECT_EQ(MRZDocumentDetector::rotate(shift, {1, 2}, size, 5, 7, top, back), expected)
        << static_cast<int>(top) << back;
  }
}

TEST(MrzSide, CanSeekTheTopInAReducedCopy) {
  const cv::Rect page(200, 100, 800, 450);
  cv::Mat image = emptyDesk();
  image(page) = cv::Scalar::all(220);
  const std::vector<LineEnds> lines = {{{240, 470}, {960, 470}}, {{240, 510}, {960, 510}}};
  const MRZSide search({.noTop = false, .fullScale = false, .debugImage = true});

  // This line falls 440 rows over 720 columns, about 31.4 degrees, just past the limit.
  EXPECT_FALSE(search.analyze(image, 160, {{{240, 100}, {960, 540}}})) << "Steeper than 30 degrees";
  const std::optional<DocumentOutline> outline = search.analyze(image, 160, lines);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->confidentCount(), 4);
  EXPECT_TRUE(outline->allSidesSupported);
  EXPECT_THAT(outline->corners, CornersNear(boxCorners(200, 100, 1000, 550), 10));
  // With debugImage set, analyze draws into the caller's image: this pixel was 60 before.
  EXPECT_EQ(image.at<cv::Vec4b>(0, 0), cv::Vec4b::all(255));
}

TEST(MrzLines, TheTwoLongestRowsOfLikeLengthAreTheZone) {
  const auto countsOf = [](std::vector<int> rows, size_t minChars) {
    std::vector<cv::Rect> boxes;
    for (int row = 0; row < std::ssize(rows); ++row) {
      // Boxes 8 wide at steps of 12 leave gaps of 4 within a row; rows lie 10 apart.
      for (int i = 0; i < rows[row]; ++i) boxes.emplace_back(12 * i, 20 * row, 8, 10);
    }
    std::vector<size_t> counts;
    for (const TextLine& line : clusterLines(boxes, {minChars, 0.1f}).lines) {
      counts.push_back(line.size());
    }
    return counts;
  };
  // 41 is within a tenth of 44 and 30 is not, so 30 is dropped here and in the next case. Then 40
  // fails the minimum of 42, and a row of 45 beside one of 10 leaves nothing.
  EXPECT_THAT(countsOf({30, 41, 44}, 15), testing::ElementsAre(41, 44));
  EXPECT_THAT(countsOf({44, 30}, 15), testing::ElementsAre(44));
  EXPECT_THAT(countsOf({44, 40}, 42), testing::ElementsAre(44));
  EXPECT_THAT(countsOf({45, 10}, 15), testing::IsEmpty());
}

TEST(MrzLines, ShortLinesAreBroughtToTheLengthOfTheZone) {
  std::vector<LineEnds> lines = {{{100, 0}, {500, 0}}, {{150, 20}, {400, 20}}};
  // The lines change in place. Their common extent, 100 to 500, grows by 20 at each end, half of
  // the 40 passed in, and both lines take it; the rows stay.
  trimStartAndEnd(40, lines, 0);
  for (const LineEnds& line : lines) {
    EXPECT_NEAR(line.start.x, 80, 1e-6);
    EXPECT_NEAR(line.end.x, 520, 1e-6);
  }
  EXPECT_NEAR(lines[1].start.y, 20, 1e-6);
}

}  // namespace
}  // namespace tavex::vel::machine_vision
