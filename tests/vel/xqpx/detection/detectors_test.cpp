#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/vel/xqpx/detection/fake_detectors.h"
#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/ExampleDetector/example_detector.h"
#include "vel/xqpx/detection/detector_factory.h"

namespace tavex::vel::xqpx::detection {
namespace {

TEST(DocumentBoundary, IsConfidentWhenNoEdgeFallsBelow) {
  EXPECT_TRUE(DocumentBoundary({}, {0.5f, 0.9f, 0.7f, 0.6f}).IsConfident(0.5f));
  EXPECT_FALSE(DocumentBoundary({}, {0.5f, 0.49f, 0.9f, 0.9f}).IsConfident(0.5f));
  EXPECT_TRUE(DocumentBoundary().IsConfident(0.5f));
}

TEST(Document, StartsEmpty) {
  const Document document;
  EXPECT_TRUE(document.name.empty());
  EXPECT_TRUE(document.boundary.corners.empty());
  EXPECT_EQ(document.landmark.type, DocumentLandmark::NOT_FOUND);
  EXPECT_EQ(document.confidence, 0);
}

// A light card, turned by a few degrees, on a dark table.
QpxImage cardScene(cv::Size size, const cv::RotatedRect& card) {
  QpxImage image(size.width, size.height, 3);
  cv::Mat& pixels = image.detail().mat;
  pixels.setTo(cv::Scalar(40, 50, 60));
  cv::Point2f corners[4];
  card.points(corners);
  std::vector<cv::Point> outline(corners, corners + 4);
  cv::fillConvexPoly(pixels, outline, cv::Scalar(220, 225, 230), cv::LINE_AA);
  return image;
}

TEST(ExampleDetector, FindsTheCardInTheFrameOfTheInput) {
  const cv::RotatedRect card({1000, 760}, {1200, 760}, 5);
  ExampleDetector detector;
  configuration::Configuration tree;
  detector.configure(tree, L"Example");
  EXPECT_EQ(detector.getConfiguration().scaleToWH, 1024);
  detector.process(cardScene({2048, 1536}, card));

  const Document& found = detector.getDocument();
  EXPECT_EQ(found.name, L"ExampleDocumentDetector");
  EXPECT_EQ(found.confidence, 1.0f);
  EXPECT_EQ(found.boundary.confidences, std::vector<float>(4, 1.0f));
  ASSERT_EQ(found.boundary.corners.size(), 4u);
  const cv::RotatedRect fitted = cv::minAreaRect(found.boundary.corners);
  EXPECT_NEAR(fitted.center.x, card.center.x, 8);
  EXPECT_NEAR(fitted.center.y, card.center.y, 8);
  EXPECT_NEAR(std::max(fitted.size.width, fitted.size.height), 1200, 16);
  EXPECT_NEAR(std::min(fitted.size.width, fitted.size.height), 760, 16);
  EXPECT_TRUE(detector.getProcessedImage().detail().mat.empty());
}

TEST(ExampleDetector, WantsItsOwnDetectorType) {
  configuration::Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"E\"><Parm name=\"DetectorType\" type=\"string\" "
      L"value=\"MRFDetector\"/></Section></Configuration>");
  ExampleDetector detector;
  detector.configure(tree, L"E");
  try {
    detector.process(QpxImage(64, 64, 3));
    ADD_FAILURE();
  } catch (const core::Exception& raised) {
    EXPECT_EQ(raised.code, core::kErrorConfiguration);
    EXPECT_EQ(raised.description, "Configuration is invalid (incorrect detector type)");
    EXPECT_EQ(raised.function, "process");
  }
}

TEST(DetectorFactory, CreatesOnlyWhatIsRegistered) {
  DetectorFactory& factory = DetectorFactory::getInstance();
  EXPECT_EQ(&factory, &DetectorFactory::getInstance());
  for (const std::wstring name : {L"ExampleDetector", L"mrfdetector", L"MultiDetector"}) {
    try {
      delete factory.CreateDetector(name);
      ADD_FAILURE();
    } catch (const std::runtime_error& raised) {
      EXPECT_EQ(raised.what(),
                std::string(name.begin(), name.end()) + " is not registered or valid.");
    }
  }
  testing::Fakes::instance().add(L"FactoryFake", testing::foundDocument(L"First", 1));
  const std::unique_ptr<Detector> created(factory.CreateDetector(L"FactoryFake"));
  EXPECT_EQ(created->getName(), L"FactoryFake");
  factory.RegisterDetector(L"FactoryFake", &ExampleDetector::Create);
  EXPECT_EQ(std::unique_ptr<Detector>(factory.CreateDetector(L"FactoryFake"))->getName(),
            L"ExampleDetector");
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
