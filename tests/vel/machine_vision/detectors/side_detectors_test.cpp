// What the detectors that search side by side have in common.

#include "tests/vel/machine_vision/detectors/detector_fixtures.h"

namespace tavex::vel::machine_vision {
namespace {

// The parameter names a section of the sample configuration, and its DetectorType decides which
// detector runs.
class SideDetectors : public testing::TestWithParam<const char*> {
 protected:
  std::wstring section() const { return jnx::utilities::Io::fromUTF8(GetParam()); }
};

TEST_P(SideDetectors, OddFramesShowNothing) {
  // One detector sees all the frames in turn, so sizes and channel counts change under whatever it
  // keeps from the frame before.
  SampleDetector detector(section());
  for (const cv::Size size : {cv::Size(1, 1), {24, 24}, {3000, 2}, {3, 2500}, {451, 7}}) {
    for (const int type : {CV_8UC1, CV_8UC3, CV_8UC4}) {
      SCOPED_TRACE(testing::Message() << size << " of type " << type);
      cv::Mat frame = cv::Mat::zeros(size, type);
      EXPECT_EQ(detector.see(frame).m_Boundary.m_BoundaryType, Boundary::NOT_FOUND);
      // Random pixels may form edges by chance, so for noise only the absence of a reference
      // feature is checked, not the boundary.
      cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
      EXPECT_EQ(detector.see(frame).m_ReferenceFeature.m_FeatureType, Feature::NOT_FOUND);
    }
  }
}

TEST_P(SideDetectors, RefusesAFrameBeforeItsSettingsAndHasNoImage) {
  const std::wstring name = sampleConfiguration().getWStringValue(section() + L".DetectorType");
  // Built by the factory directly, because SampleDetector would initialize it in its constructor
  // and the refusal could not be seen.
  const auto detector = DocumentDetectorFactory::getInstance().CreateDetector(name);
  EXPECT_EQ(detector->getName(), name);
  EXPECT_THAT([&] { detector->processFrame(emptyDesk(), {}); }, FailsWith("is not initialized"));
  EXPECT_THAT([&] { detector->getProcessedImage(); },
              FailsWith("Detector::getProcessedImage not implemented"));
}

// The section names also serve as test names, which must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(All, SideDetectors,
                         testing::Values("Corridor", "ChequeFront", "ChequeBack", "Mrz",
                                         "MrzCorridor"),
                         [](const auto& test) { return std::string(test.param); });

}  // namespace
}  // namespace tavex::vel::machine_vision
