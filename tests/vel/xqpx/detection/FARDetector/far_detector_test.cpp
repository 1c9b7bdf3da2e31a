/*
 * Checks the detector that looks for a card's four sides near a configured target frame. configure
 * reads the settings, getConfiguration lets them be changed afterwards, and process searches one
 * box around each side of the frame at a working scale; the document then holds a confidence per
 * side and, with all four sides found, the corners in pixels of the input image. Missing frame
 * settings are refused by process, a missing detector type by configure. Sides that lie beyond the
 * image or int's range are expected to give empty boxes rather than wrapped ones.
 */
#include "vel/xqpx/detection/FARDetector/far_detector.h"

#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/core/utility.hpp>

#include "tests/vel/xqpx/detection/FARDetector/frame_scene.h"
#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/FARDetector/far_detector_detail.h"

namespace tavex::vel::xqpx::detection {
namespace {

namespace far = detail::far;
using testing::cardAtFrame;
using testing::FrameSceneOptions;

QpxImage imageOf(const cv::Mat& mat) {
  QpxImage image;
  // Only the header is copied, so the QpxImage shares its pixels with the given cv::Mat; a later
  // test compares the data pointers.
  image.detail().mat = mat;
  return image;
}

// The detector's settings under "F", with the frame of the scene unless others are given.
configuration::Configuration settings(const std::wstring& extra = L"",
                                      const std::wstring& type = L"FARDetector",
                                      bool withFrame = true) {
  std::wstring parameters =
      L"<Parm name=\"DetectorType\" type=\"string\" value=\"" + type + L"\"/>";
  // The frame spans columns 100 to 1100 and rows 100 to 700; the expected boxes below follow from
  // it.
  if (withFrame) {
    parameters +=
        L"<Parm name=\"TargetFrameX\" type=\"float\" value=\"100\"/>"
        L"<Parm name=\"TargetFrameY\" type=\"float\" value=\"100\"/>"
        L"<Parm name=\"TargetFrameW\" type=\"float\" value=\"1000\"/>"
        L"<Parm name=\"TargetFrameH\" type=\"float\" value=\"600\"/>";
  }
  configuration::Configuration tree;
  tree.loadFromString(L"<Configuration><Section name=\"F\">" + parameters + extra +
                      L"</Section></Configuration>");
  return tree;
}

std::wstring parameter(const std::wstring& name, const std::wstring& type,
                       const std::wstring& value) {
  return L"<Parm name=\"" + name + L"\" type=\"" + type + L"\" value=\"" + value + L"\"/>";
}

double largestCornerError(const std::vector<cv::Point2f>& found,
                          const std::vector<cv::Point2f>& truth) {
  EXPECT_EQ(found.size(), truth.size());
  double largest = 0;
  for (size_t i = 0; i < std::min(found.size(), truth.size()); ++i) {
    largest = std::max(largest, cv::norm(found[i] - truth[i]));
  }
  return largest;
}

std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const core::Exception& error) {
    return error.description;
  }
  return "";
}

TEST(FARDetector, CutsItsBoxesAroundTheTargetFrame) {
  FARDetector detector;
  detector.configure(settings(), L"F");
  const far::Boxes boxes = detector.detail().calculateBoxes({1920, 1080});
  EXPECT_EQ(boxes.top, cv::Rect(158, 77, 884, 56));
  // The left side at column 100 has 38 columns of its box outside the frame and 58 inside; the top
  // box starts where the left one ends, at 158.
  EXPECT_EQ(boxes.left.x, 62);
  EXPECT_EQ(boxes.left.width, 96);
  // The far sides start where the frame's inner extent ends.
  EXPECT_EQ(boxes.bottom, cv::Rect(158, 135 + 531, 884, 56));
  EXPECT_EQ(boxes.right, cv::Rect(158 + 885, 135, 96, 530));

  // A least depth splits both bands in the percentages' ratio: 60 inside, 40 outside.
  detector.configure(settings(parameter(L"MinSlop", L"int", L"100")), L"F");
  const far::Boxes wide = detector.detail().calculateBoxes({1920, 1080});
  // The top box starts at row 100 - 40 = 60 and column 100 + 60 = 160, and is 1000 - 2 * 60 = 880
  // wide; the left one is 600 - 2 * 60 = 480 high.
  EXPECT_EQ(wide.top, cv::Rect(160, 60, 880, 100));
  EXPECT_EQ(wide.left, cv::Rect(60, 160, 100, 480));
}

TEST(FARDetector, ChoosesTheWorkingScaleFromTheShorterSide) {
  // Half size leaves a side of 1080 at 540, but would take 480 down to 240, so there the scale
  // rises to 400 / 480. LowImageSideLimit replaces the 400, and a ScaleFactor that is set is used
  // as it stands.
  const struct {
    cv::Size size;
    std::wstring extra;
    float scale;
  } cases[] = {
      {{1920, 1080}, L"", 0.5f},
      {{640, 480}, L"", 400.0f / 480},
      {{640, 480}, parameter(L"LowImageSideLimit", L"int", L"480"), 1},
      {{640, 480}, parameter(L"ScaleFactor", L"float", L"2"), 2},
  };
  for (const auto& each : cases) {
    FARDetector detector;
    detector.configure(settings(each.extra), L"F");
    float scale = 0;
    detector.detail().grabDetectionBoxes(cv::Mat(each.size, CV_8UC1, cv::Scalar(0)), scale);
    EXPECT_FLOAT_EQ(scale, each.scale) << each.size;
  }
}

TEST(FARDetector, FindsTheTurnedCardsCornersInPixelsOfTheImage) {
  const auto scene = cardAtFrame();
  // The second run searches at full size; the corners have to come out in pixels of the input at
  // either scale.
  for (const std::wstring& extra : {std::wstring(), parameter(L"ScaleFactor", L"float", L"1")}) {
    FARDetector detector;
    detector.configure(settings(extra), L"F");
    detector.process(imageOf(scene.image));
    const Document& document = detector.getDocument();
    EXPECT_EQ(document.name, L"FARDetector");
    EXPECT_EQ(document.boundary.confidences, std::vector<float>({1, 1, 1, 1}));
    EXPECT_EQ(document.confidence, 1);
    EXPECT_LT(largestCornerError(document.boundary.corners, scene.corners), 8);
    EXPECT_EQ(document.landmark.type, DocumentLandmark::NOT_FOUND);

    const QpxImage cropped = detector.getProcessedImage();
    EXPECT_NEAR(cropped.width(), 1000, 10);
    EXPECT_NEAR(cropped.height(), 600, 10);
    EXPECT_EQ(cropped.xDpi(), 0);
  }
}

TEST(FARDetector, FindsACardThatDiffersFromTheGroundOnlyInChroma) {
  // Both of luma 128: the edges lie in the chroma planes alone.
  FrameSceneOptions options;
  options.ground = cv::Scalar(128, 128, 128);
  // 0.114 * 200 + 0.587 * 77 + 0.299 * 200 = 127.8, the same luma as the grey ground once rounded.
  options.colour = cv::Scalar(200, 77, 200);
  const auto scene = cardAtFrame(options);
  FARDetector detector;
  detector.configure(settings(), L"F");
  detector.process(imageOf(scene.image));
  EXPECT_EQ(detector.getDocument().confidence, 1);
  EXPECT_LT(largestCornerError(detector.getDocument().boundary.corners, scene.corners), 8);
}

TEST(FARDetector, ReportsTheEdgesFoundWhenOneIsMissing) {
  // The card's right edge lies well inside the right box's inner reach.
  FrameSceneOptions options;
  options.card.width = 850;
  const auto scene = cardAtFrame(options);
  const QpxImage input = imageOf(scene.image);
  FARDetector detector;
  detector.configure(settings(), L"F");
  detector.process(input);
  const Document& document = detector.getDocument();
  // The second entry belongs to the right side. Three of four sides give 0.75, and without the
  // fourth there are no corners to report.
  EXPECT_EQ(document.boundary.confidences, std::vector<float>({1, 0, 1, 1}));
  EXPECT_EQ(document.confidence, 0.75f);
  EXPECT_TRUE(document.boundary.corners.empty());
  // With no card to cut out, the processed image is the input itself, sharing its pixels.
  EXPECT_EQ(detector.getProcessedImage().detail().mat.data, scene.image.data);
}

TEST(ThreadsFARDetector, GivesTheSameDocumentOnAnyNumberOfWorkers) {
  // OpenCV's own worker threads synchronise in a library the thread checker cannot see into; with
  // them off, only the detector's workers run beside each other.
  const int openCvThreads = cv::getNumThreads();
  cv::setNumThreads(0);
  FrameSceneOptions options;
  options.ground = cv::Scalar(128, 128, 128);
  options.colour = cv::Scalar(200, 77, 200);
  const QpxImage input = imageOf(cardAtFrame(options).image);
  std::vector<cv::Point2f> first;
  // The first result is the reference, and the corners have to equal it exactly, so the order in
  // which workers finish must not affect the outcome.
  for (int threads : {0, 1, 2, 3, 4, 8}) {
    FARDetector detector;
    detector.configure(
        settings(parameter(L"ConcurrentThreadsCount", L"int", std::to_wstring(threads))), L"F");
    detector.process(input);
    const auto& corners = detector.getDocument().boundary.corners;
    ASSERT_EQ(corners.size(), 4u) << threads;
    if (first.empty()) first = corners;
    EXPECT_EQ(corners, first) << threads;
  }
  cv::setNumThreads(openCvThreads);
}

TEST(FARDetector, SearchesTheNewFrameAfterItIsMoved) {
  FrameSceneOptions options;
  options.card.x += 50;
  const auto scene = cardAtFrame(options);
  FARDetector detector;
  detector.configure(settings(), L"F");
  detector.process(imageOf(scene.image));
  EXPECT_LT(detector.getDocument().confidence, 1);
  // A change made through this reference takes effect with the next process call, without another
  // configure.
  detector.getConfiguration().TargetFrameX += 50;
  detector.process(imageOf(scene.image));
  EXPECT_EQ(detector.getDocument().confidence, 1);
  EXPECT_LT(largestCornerError(detector.getDocument().boundary.corners, scene.corners), 8);
}

TEST(FARDetector, FindsNoEdgeInABoxOutsideTheImage) {
  // The frames after the first lie so far right or down that their boxes' ends would wrap round
  // in int to inside the image; the last ones start beyond int's range, the very last two at
  // 2^32 + 512, which taken modulo 2^32 lies inside the image.
  const cv::Point2f frames[] = {{3000, 100}, {2147483000.f, 100}, {100, 2147483000.f}, {3e9f, 100},
                                {100, 3e9f}, {4294967808.f, 100}, {100, 4294967808.f}};
  const cv::Mat image = cardAtFrame().image;
  for (const cv::Point2f& frame : frames) {
    FARDetector detector;
    detector.configure(settings(), L"F");
    detector.getConfiguration().TargetFrameX = frame.x;
    detector.getConfiguration().TargetFrameY = frame.y;
    const far::Boxes boxes = detector.detail().calculateBoxes(image.size());
    for (const cv::Rect& box : {boxes.top, boxes.bottom, boxes.left, boxes.right}) {
      // A box counts as empty when either extent is not positive; negative ones are allowed.
      EXPECT_TRUE(box.width <= 0 || box.height <= 0) << frame << " " << box;
    }
    detector.process(imageOf(image));
    const Document& document = detector.getDocument();
    EXPECT_EQ(document.boundary.confidences, std::vector<float>({0, 0, 0, 0})) << frame;
    EXPECT_EQ(document.confidence, 0);
  }
  // The start lies right of the 640 columns, and 2147483008 + 962 exceeds int's largest value by
  // 323, so clipping must not rely on that sum in int.
  EXPECT_LE(detail::FARDetectorDetail::clipRect({2147483008, 4, 962, 16}, {640, 480}).width, 0);
}

TEST(FARDetector, KeepsTheBoxesOfAFramesSidesInTheImageWhereItRunsBeyondInt) {
  const cv::Size image = cardAtFrame().image.size();
  // Each pass stretches one extent of the frame to 3e9, which moves its right or its bottom side
  // beyond int's range.
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "tall");
    FARDetector detector;
    detector.configure(settings(), L"F");
    (wide ? detector.getConfiguration().TargetFrameW : detector.getConfiguration().TargetFrameH) =
        3e9f;
    const far::Boxes boxes = detector.detail().calculateBoxes(image);
    // The frame's far side lies beyond the image, its other three inside it.
    const far::Side farSide = wide ? far::kRight : far::kBottom;
    for (int index = 0; index < far::kSideCount; ++index) {
      const cv::Rect box = boxes[static_cast<far::Side>(index)];
      if (index == farSide) {
        EXPECT_TRUE(box.width <= 0 || box.height <= 0) << box;
      } else {
        EXPECT_GT(box.area(), 0) << index << " " << box;
        // The intersection with the image equals the box just when no part of it sticks out.
        EXPECT_EQ(box & cv::Rect({}, image), box);
      }
    }
  }
}

TEST(FARDetector, RefusesAnIncompleteConfigurationOrAnUnknownImage) {
  const cv::Mat grey(1080, 1920, CV_8UC1, cv::Scalar(0));
  // configure accepts settings without a frame; the refusal comes with process, so the frame can
  // be filled in between.
  FARDetector noFrame;
  noFrame.configure(settings(L"", L"FARDetector", false), L"F");
  EXPECT_EQ(errorOf([&] { noFrame.process(imageOf(grey)); }),
            "Configuration is invalid (all dynamic parameters must be set)");
  // Set later, the frame makes the same detector work.
  noFrame.getConfiguration() = {};
  // After the reset to defaults, width and height are enough: the frame's position keeps its
  // default.
  noFrame.getConfiguration().TargetFrameW = 1000;
  noFrame.getConfiguration().TargetFrameH = 600;
  EXPECT_NO_THROW(noFrame.process(imageOf(grey)));

  FARDetector wrongType;
  wrongType.configure(settings(L"", L"MrzDetector"), L"F");
  EXPECT_EQ(errorOf([&] { wrongType.process(imageOf(grey)); }),
            "Configuration is invalid (incorrect detector type)");

  FARDetector detector;
  detector.configure(settings(), L"F");
  EXPECT_EQ(errorOf([&] { detector.process(imageOf(cv::Mat(1080, 1920, CV_8UC2))); }),
            "Unknown cvMat format");
  EXPECT_EQ(detector.getDocument().name, L"");

  configuration::Configuration untyped;
  untyped.loadFromString(L"<Configuration><Section name=\"F\"/></Configuration>");
  // Here configure itself fails, as the section has no detector type.
  EXPECT_THROW(detector.configure(untyped, L"F"), std::runtime_error);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
