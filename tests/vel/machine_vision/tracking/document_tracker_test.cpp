#include "vel/machine_vision/tracking/document_tracker.h"

#include "tests/vel/machine_vision/fixtures.h"
#include "vel/machine_vision/tracking/preview_frame.h"
#include "vel/machine_vision/tracking/steadiness.h"

namespace tavex::vel::machine_vision {
namespace {

using Boundary = DetectedDocumentBoundary;
using Feature = DetectedReferenceFeature;

// Reports whatever the test has put in `results`.
struct ScriptedDetector : DocumentDetector {
  static inline std::vector<DetectedDocument> results;

  std::wstring getName() const override { return L"Scripted"; }
  void initialize(const Configuration&, const std::wstring&) override {}
  void processFrame(const cv::Mat&, const ReferenceFeatureConfig&) override {}
  cv::Mat getProcessedImage() const override { return {}; }
  std::vector<DetectedDocument> Documents() const override { return results; }
};

DetectedDocument documentAt(float left,
                            Boundary::DetectedBoundaryType type = Boundary::WHOLE_OBJECT,
                            Feature::DetectedFeatureType feature = Feature::NOT_FOUND) {
  return {.m_Boundary = {type, boxCorners(left, 0, left + 400, 200)},
          .m_ReferenceFeature = {.m_FeatureType = feature,
                                 .m_ProjectedCorners = boxCorners(0, 0, 400, 200)}};
}

class Tracker : public testing::Test {
 protected:
  void start(int historySize, const std::wstring& detector = L"Scripted") {
    DocumentDetectorFactory::getInstance().RegisterDetector(L"Scripted", Create<ScriptedDetector>);
    Configuration configuration = sampleConfiguration();
    configuration.setWStringValue(L"Generic.DetectorType", detector);
    configuration.setIntValue(L"Tracker.FrameHistorySize", historySize);
    tracker.initialize(configuration, L"Tracker");
  }

  const DocumentTracker::Row& see(std::vector<DetectedDocument> results) {
    ScriptedDetector::results = std::move(results);
    tracker.processFrame({});
    return tracker.Documents();
  }

  DocumentTracker tracker;
};

TEST_F(Tracker, CountsSteadyFramesWithAnyHistorySize) {
  DetectedDocument ofAnotherDetector = documentAt(0);
  ofAnotherDetector.m_DetectorName = L"Other";
  const struct {
    const char* what;
    std::vector<DetectedDocument> results;
    bool active, complete;
    int stable;
  } frames[] = {
      {"appears", {documentAt(0), documentAt(500)}, true, true, 0},
      {"trembles", {documentAt(9)}, true, true, 1},
      {"partial after whole", {documentAt(9, Boundary::PARTIAL_OBJECT)}, true, true, 2},
      {"stays partial", {documentAt(9, Boundary::PARTIAL_OBJECT)}, true, false, 3},
      {"moves", {documentAt(20)}, true, false, 0},
      {"no results", {}, false, false, 0},
      {"returns", {documentAt(20, Boundary::WHOLE_OBJECT, Feature::PASSPORT)}, true, true, 0},
      {"zone stays", {documentAt(90, Boundary::WHOLE_OBJECT, Feature::PASSPORT)}, true, true, 1},
      {"not found", {documentAt(90, Boundary::NOT_FOUND)}, false, false, 0},
      {"new partial", {documentAt(90, Boundary::PARTIAL_OBJECT, Feature::UNKNOWN)}, true, false, 0},
      {"unclassified", {documentAt(0, Boundary::WHOLE_OBJECT, Feature::UNKNOWN)}, true, false, 0},
      {"other detector", {ofAnotherDetector}, true, false, 0},
  };
  for (const int historySize : {1, 3}) {
    start(historySize);
    for (const auto& frame : frames) {
      SCOPED_TRACE(frame.what);
      const DocumentTracker::Row& row = see(frame.results);
      ASSERT_EQ(row.size(), 1u);
      EXPECT_EQ(row[0].m_IsActive, frame.active);
      EXPECT_EQ(row[0].m_IsComplete, frame.complete);
      EXPECT_EQ(row[0].m_ConsecutiveFramesStable, frame.stable);
      EXPECT_EQ(row[0].m_ConsecutiveFramesClassified, frame.stable);
    }
  }
}

TEST_F(Tracker, ReusesItsEntriesInPlaceUntilReset) {
  start(2);
  const TrackedDocument* first = see({documentAt(0)}).data();
  EXPECT_NE(see({documentAt(0)}).data(), first);
  EXPECT_EQ(see({documentAt(0)}).data(), first);
  tracker.reset();
  EXPECT_TRUE(see({documentAt(0)}).empty());
  tracker.startup();
  EXPECT_EQ(see({documentAt(0)}).at(0).m_ConsecutiveFramesStable, 0);
}

TEST_F(Tracker, StaysStoppedAfterBadSettings) {
  EXPECT_THAT([&] { start(3, L"scripted"); }, FailsWith("scripted is not registered or valid."));
  EXPECT_THAT([&] { start(0); }, FailsWith("Bad history dimensions"));
  EXPECT_TRUE(see({documentAt(0)}).empty());
}

TEST(Steadiness, LimitsShiftTurnAndGrowth) {
  const cv::RotatedRect before({0, 0}, {400, 200}, 0);
  const struct {
    cv::RotatedRect now;
    bool steady, overlapping;
  } cases[] = {{{{9, 0}, {400, 200}, 0.4f}, true, true},
               {{{11, 0}, {400, 200}, 0}, false, true},
               {{{0, 0}, {400, 200}, 1.1f}, false, true},
               {{{0, 0}, {425, 200}, 0}, false, true},
               {{{0, 0}, {200, 400}, -90}, true, true},
               {{{90, 0}, {400, 200}, 0}, false, false},
               {{}, false, false}};
  for (const auto& test : cases) {
    EXPECT_EQ(isStableV2(test.now, before), test.steady) << &test - cases;
    EXPECT_EQ(isStable(test.now, before), test.overlapping) << &test - cases;
  }
}

TEST(PreviewFrame, SharesChromaBetweenFourPixelsAndChecksTheLength) {
  const std::vector<uint8_t> bytes = {0, 235, 81, 81, 16, 255, 81, 81, 128, 128, 240, 90};
  const cv::Mat4b frame = frameOfPreview(bytes, {4, 2});
  const cv::Vec4b black{0, 0, 0, 255}, light{254, 254, 254, 255}, red{0, 0, 254, 255};
  EXPECT_THAT(std::vector(frame.begin(), frame.end()),
              testing::ElementsAre(black, light, red, red, black, cv::Vec4b::all(255), red, red));

  for (const cv::Size size : {cv::Size(4, 3), {0, 2}, {-4, -2}, {65536, 65536}}) {
    EXPECT_TRUE(frameOfPreview(bytes, size).empty()) << size;
  }
  EXPECT_TRUE(frameOfPreview(std::vector<uint8_t>(15), {3, 3}).empty());
  EXPECT_FALSE(frameOfPreview(std::vector<uint8_t>(16), {3, 3}).empty());
}

}  // namespace
}  // namespace tavex::vel::machine_vision
