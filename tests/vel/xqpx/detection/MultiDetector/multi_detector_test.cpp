#include "vel/xqpx/detection/MultiDetector/multi_detector.h"

#include <gtest/gtest.h>

#include "tests/vel/xqpx/detection/fake_detectors.h"
#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/MultiDetector/multi_detector_config.h"
#include "vel/xqpx/detection/MultiDetector/multi_still_processor.h"
#include "vel/xqpx/detection/MultiDetector/multi_video_processor.h"

namespace tavex::vel::xqpx::detection {
namespace {

using testing::Fakes;
using testing::foundDocument;

// A multi-detector section "Multi" over detectors of the given types, one section each, with
// further parameters of the section as XML.
configuration::Configuration treeOf(const std::vector<std::wstring>& types,
                                    const std::wstring& mode, const std::wstring& extra = L"") {
  std::wstring xml =
      L"<Configuration><Section name=\"Multi\">"
      L"<Parm name=\"DetectorType\" type=\"string\" value=\"MultiDetector\"/>"
      L"<Parm name=\"Mode\" type=\"string\" value=\"" +
      mode + L"\"/>" + extra + L"<List name=\"DetectorConfigurations\">";
  for (size_t i = 0; i < types.size(); ++i) {
    xml += L"<Parm type=\"string\" value=\"D" + std::to_wstring(i) + L"\"/>";
  }
  xml += L"</List></Section>";
  for (size_t i = 0; i < types.size(); ++i) {
    xml += L"<Section name=\"D" + std::to_wstring(i) +
           L"\"><Parm name=\"DetectorType\" type=\"string\" value=\"" + types[i] +
           L"\"/></Section>";
  }
  configuration::Configuration tree;
  tree.loadFromString(xml + L"</Configuration>");
  return tree;
}

std::wstring intParameter(const std::wstring& name, int value) {
  return L"<Parm name=\"" + name + L"\" type=\"int\" value=\"" + std::to_wstring(value) + L"\"/>";
}

core::Exception raisedBy(auto&& action) {
  try {
    action();
  } catch (const core::Exception& raised) {
    return raised;
  }
  ADD_FAILURE() << "nothing was raised";
  return {};
}

TEST(MultiDetectorConfig, RejectsUnknownModesAndConsolidations) {
  detail::MultiDetectorDetailConfig config;
  EXPECT_EQ(raisedBy([&] { config.configure(treeOf({}, L"video_lo"), L"Multi"); }).description,
            "Configuration is invalid (incorrect mode)");
  const std::wstring other = L"<Parm name=\"Consolidation\" type=\"string\" value=\"Mean\"/>";
  EXPECT_EQ(raisedBy([&] { config.configure(treeOf({}, L"Still", other), L"Multi"); }).description,
            "Configuration is invalid (incorrect consolidation type)");
  config.configure(treeOf({}, L"Video_Hi", other), L"Multi");  // not read in video mode
  EXPECT_EQ(config.mode, detail::MultiDetectorDetailConfig::kVideoHigh);
  EXPECT_THROW(config.configure(treeOf({}, L"Still", L""), L"Nowhere"), std::runtime_error);
}

TEST(MultiDetectorConfig, KeepsTheCyclePeriodLongEnough) {
  detail::MultiDetectorDetailConfig config;
  config.configure(
      treeOf({L"A", L"B"}, L"Video_Lo",
             intParameter(L"MinFramesPerDetector", 3) + intParameter(L"MaxCyclePeriod", 4) +
                 intParameter(L"InitialFramesPerDetector", 5)),
      L"Multi");
  EXPECT_EQ(config.maxCyclePeriod, 6);
  ASSERT_EQ(config.detectorConfigurations.size(), 2u);
  EXPECT_EQ(config.detectorConfigurations[1].prefix, L"D1");
  EXPECT_EQ(config.detectorConfigurations[1].detectorType, L"B");
  EXPECT_EQ(config.detectorConfigurations[1].initialFrames, 5);
  config.configure(treeOf({L"A"}, L"Still", intParameter(L"MinFramesPerDetector", -2)), L"Multi");
  EXPECT_EQ(config.minFramesPerDetector, 1);
}

class StillMultiDetector : public ::testing::Test {
 protected:
  const Document& run(const std::vector<std::wstring>& types, int threads = 1) {
    m_detector.configure(treeOf(types, L"Still", intParameter(L"ConcurrentThreadsCount", threads)),
                         L"Multi");
    m_detector.process(m_image);
    return m_detector.getDocument();
  }

  QpxImage m_image = QpxImage(64, 48, 3);
  MultiDetector m_detector;
};

TEST_F(StillMultiDetector, PrefersAFoundMrzOverAnyPage) {
  Fakes::instance().add(L"PageFake", foundDocument(L"PageFake", 0.9f));
  Fakes::instance().add(L"MrzFake", foundDocument(L"MrzDetector", 0.2f, DocumentLandmark::MRZ));
  Fakes::instance().add(L"MrzLessFake", foundDocument(L"MrzDetector", 0.5f));
  EXPECT_EQ(run({L"PageFake", L"MrzLessFake", L"MrzFake"}).confidence, 0.2f);
  EXPECT_EQ(run({L"PageFake", L"MrzLessFake"}).name, L"PageFake");
}

TEST_F(StillMultiDetector, TakesTheEarlierOfEqualScoresAndItsImage) {
  Fakes::instance().add(L"EarlyFake", foundDocument(L"EarlyFake", 0.7f));
  Fakes::instance().add(L"LateFake", foundDocument(L"EarlyFake", 0.7f, DocumentLandmark::MICR));
  EXPECT_EQ(run({L"EarlyFake", L"LateFake"}).landmark.type, DocumentLandmark::NOT_FOUND);
  // The winner's own image, 7 x 7.
  EXPECT_EQ(m_detector.getProcessedImage().width(), 7);
  // The document's name is not the late detector's, so it leaves the crop to the multi-detector.
  EXPECT_EQ(run({L"LateFake", L"EarlyFake"}).landmark.type, DocumentLandmark::MICR);
  EXPECT_EQ(m_detector.getProcessedImage().width(), 100);
}

TEST_F(StillMultiDetector, GivesTheInputWhenNothingWasFound) {
  Fakes::instance().add(L"BlindFake", Document());
  run({L"BlindFake"});
  EXPECT_EQ(m_detector.getProcessedImage().detail().mat.data, m_image.detail().mat.data);
  EXPECT_THROW(run({L"UnknownFake"}), std::runtime_error);
}

TEST(ThreadsMultiDetector, RunsOnTheCallerOrOnAPoolOfAtMostOneWorkerPerDetector) {
  for (const auto& [threads, workers] : {std::pair{1, 0}, {2, 2}, {8, 3}}) {
    const std::vector<std::wstring> names = {L"ThreadsFakeA", L"ThreadsFakeB", L"ThreadsFakeC"};
    // The pooled fakes wait for each other, so that every worker takes one of them.
    for (const std::wstring& name : names) {
      Fakes::instance().add(name, foundDocument(name, 0.5f), false, std::max(workers, 1));
    }
    MultiDetector detector;
    detector.configure(treeOf(names, L"Still", intParameter(L"ConcurrentThreadsCount", threads)),
                       L"Multi");
    detector.process(QpxImage(8, 8, 3));
    std::set<std::thread::id> used;
    for (const std::wstring& name : names) {
      const auto seen = Fakes::instance().seen(name);
      EXPECT_EQ(seen.calls, 1);
      used.insert(seen.threads.begin(), seen.threads.end());
    }
    if (workers == 0) {
      EXPECT_EQ(used, std::set{std::this_thread::get_id()});
    } else {
      EXPECT_EQ(used.size(), static_cast<size_t>(workers)) << threads;
      EXPECT_FALSE(used.contains(std::this_thread::get_id()));
    }
  }
}

TEST(ThreadsMultiDetector, DropsAPooledDetectorThatFails) {
  MultiDetector detector;
  const std::vector<std::wstring> names = {L"ThreadsSteady", L"ThreadsFailing"};
  detector.configure(treeOf(names, L"Still", intParameter(L"ConcurrentThreadsCount", 2)), L"Multi");
  // The failing detector found a better document on the first image; on the second it fails.
  Fakes::instance().add(L"ThreadsSteady", foundDocument(L"ThreadsSteady", 0.4f));
  Fakes::instance().add(L"ThreadsFailing", foundDocument(L"ThreadsFailing", 0.9f));
  detector.process(QpxImage(8, 8, 3));
  EXPECT_EQ(detector.getDocument().name, L"ThreadsFailing");
  Fakes::instance().update(L"ThreadsFailing", [](auto& behaviour) { behaviour.throws = true; });
  detector.process(QpxImage(8, 8, 3));
  EXPECT_EQ(detector.getDocument().name, L"ThreadsSteady");
}

TEST(MultiDetectorCrop, EstimatesTheResolutionOfACard) {
  const detail::CardMatch id1 = detail::matchCardSize({1012, 638});
  EXPECT_EQ(id1.card->name, "ID1");
  EXPECT_EQ(id1.dpi, 300);
  EXPECT_EQ(detail::matchCardSize({638, 1012}).dpi, 300);
  EXPECT_EQ(detail::matchCardSize({1240, 874}).card->name, "ID2");

  QpxImage image(1400, 1000, 3);
  image.detail().mat.setTo(cv::Scalar(9, 9, 9));
  const std::vector<cv::Point2f> card = {{100, 100}, {1112, 100}, {1112, 738}, {100, 738}};
  Fakes::instance().add(L"CardFake",
                        foundDocument(L"Card", 0.8f, DocumentLandmark::NOT_FOUND, card));
  MultiDetector detector;
  detector.configure(treeOf({L"CardFake"}, L"Still"), L"Multi");
  detector.process(image);
  const QpxImage crop = detector.getProcessedImage();
  EXPECT_EQ(crop.width(), 1012);
  EXPECT_EQ(crop.height(), 638);
  EXPECT_EQ(crop.xDpi(), 300);
  EXPECT_EQ(crop.yDpi(), 300);
}

TEST(MultiDetectorVideo, CyclesThroughItsDetectors) {
  Fakes::instance().add(L"VideoFirst", foundDocument(L"VideoFirst", 0.5f));
  Fakes::instance().add(L"VideoSecond", foundDocument(L"VideoSecond", 0.5f));
  MultiDetector detector;
  detector.configure(treeOf({L"VideoFirst", L"VideoSecond"}, L"Video_Lo"), L"Multi");
  for (int frame = 0; frame < 4; ++frame) detector.process(QpxImage(10 + frame, 8, 3));
  EXPECT_EQ(Fakes::instance().seen(L"VideoFirst").widths, (std::vector<int>{10, 11}));
  EXPECT_EQ(Fakes::instance().seen(L"VideoSecond").widths, (std::vector<int>{12, 13}));
  EXPECT_EQ(detector.getDocument().name, L"VideoSecond");
  EXPECT_TRUE(detector.getProcessedImage().detail().mat.empty());
}

TEST(MultiDetectorVideo, SharesTheCycleByScore) {
  detail::MultiDetectorDetailConfig config;
  config.minFramesPerDetector = 1;
  config.maxCyclePeriod = 20;
  EXPECT_EQ(detail::MultiVideoProcessor::estimateCycles(config, {0.8f, 0.2f}, {2, 2}),
            (std::vector<int>{4, 1}));
  // A share below the minimum is raised, and what it gains is taken from the others.
  EXPECT_EQ(detail::MultiVideoProcessor::estimateCycles(config, {0.99f, 0.01f}, {2, 2}),
            (std::vector<int>{19, 1}));
  EXPECT_EQ(detail::MultiVideoProcessor::estimateCycles(config, {0, 0}, {2, 3}),
            (std::vector<int>{2, 3}));
}

TEST(MultiDetectorVideo, AveragesTheLatestScores) {
  detail::DetectionHistory history(2);
  EXPECT_EQ(history.getScore(3), 0);
  history.add(0, 0.3f);
  EXPECT_FLOAT_EQ(history.getScore(3), 0.3f);  // stops at the unused slot
  history.add(1, 0.5f);
  history.add(2, 0.9f);
  EXPECT_FLOAT_EQ(history.getScore(3), (0.9f + 0.5f + 0.9f) / 3);  // round the ring again
  EXPECT_FLOAT_EQ(detail::DetectionHistory(0).getScore(1), 0);
}

TEST(MultiDetectorVideo, GivesADefaultDocumentWithoutDetectors) {
  MultiDetector detector;
  detector.configure(treeOf({}, L"Video_Hi"), L"Multi");
  detector.process(QpxImage(8, 8, 3));
  const Document& document = detector.getDocument();
  EXPECT_TRUE(document.name.empty());
  EXPECT_TRUE(document.boundary.corners.empty());
  EXPECT_TRUE(document.boundary.confidences.empty());
  EXPECT_EQ(document.landmark.type, DocumentLandmark::NOT_FOUND);
  EXPECT_TRUE(document.landmark.corners.empty());
  EXPECT_TRUE(document.landmark.projectedCorners.empty());
  EXPECT_EQ(document.confidence, 0.0f);
}

TEST(MultiDetector, WantsItsOwnTypeAndIgnoresEmptyImages) {
  MultiDetector detector;
  EXPECT_TRUE(detector.getDocument().name.empty());
  configuration::Configuration tree = treeOf({}, L"Still");
  tree.setWStringValue(L"Multi.DetectorType", L"MRFDetector");
  detector.configure(tree, L"Multi");
  detector.process(QpxImage());
  EXPECT_EQ(raisedBy([&] { detector.process(QpxImage(4, 4, 1)); }).description,
            "Configuration is invalid (incorrect detector type)");
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
