/*
 * Tests the detector that finds a passport page by its machine-readable zone, together with two
 * helpers that translate to and from the engine. Settings are assembled from small XML pieces,
 * loaded into section M and given to configure, and process then checks them before it looks at
 * the image. The page tests place a rendered passport on a dark desk, turn it in quarter steps and
 * follow its outline through the turns to know the expected corners. The helper tests pin down
 * exact strings and direction codes without an image.
 */
#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <opencv2/core.hpp>

#include "tests/support/documents.h"
#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"
#include "vel/xqpx/detection/detector_factory.h"

namespace tavex::vel::xqpx::detection {
namespace {

QpxImage imageOf(const cv::Mat& mat) {
  QpxImage image;
  image.detail().mat = mat;
  return image;
}

configuration::Configuration settings(const std::wstring& parameters,
                                      const std::wstring& type = L"MrzDetector") {
  configuration::Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"M\"><Parm name=\"DetectorType\" "
      L"type=\"string\" value=\"" +
      type + L"\"/>" + parameters + L"</Section></Configuration>");
  return tree;
}

std::wstring parameter(const std::wstring& name, const std::wstring& type,
                       const std::wstring& value) {
  return L"<Parm name=\"" + name + L"\" type=\"" + type + L"\" value=\"" + value + L"\"/>";
}

std::wstring list(const std::wstring& name, const std::vector<std::wstring>& values) {
  std::wstring text = L"<List name=\"" + name + L"\">";
  for (const auto& value : values) text += L"<Parm type=\"int\" value=\"" + value + L"\"/>";
  return text + L"</List>";
}

// The least that process accepts beside the detector type. Tests add single settings to it, so
// that a refusal can be put down to what they added.
const std::wstring kUsable =
    parameter(L"MaxSideSize", L"int", L"2000") + parameter(L"DesiredDPI", L"int", L"300");

// Gives the description of a core::Exception, or an empty string when the call succeeds.
// Exceptions of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const core::Exception& error) {
    return error.description;
  }
  return "";
}

// A passport page at 300 dpi on a dark desk, turned by `quarterTurns` clockwise, and its
// corners in the turned image, from its top-left clockwise.
struct PassportScene {
  cv::Mat image;
  std::vector<cv::Point2f> corners;
};

PassportScene passportOnDesk(int quarterTurns) {
  const cv::Mat page = test_support::render_mrz_document(test_support::kPassportZone, 300);
  // Leaves a margin of 200 pixels of desk on each side of the page.
  cv::Mat desk(page.rows + 400, page.cols + 400, CV_8UC3, cv::Scalar(40, 45, 50));
  page.copyTo(desk(cv::Rect(200, 200, page.cols, page.rows)));
  PassportScene scene{desk, {}};
  cv::Rect2f outline(200, 200, page.cols, page.rows);
  for (int turn = 0; turn < quarterTurns; ++turn) {
    // Read before the rotation, which swaps the image's rows and columns. The mapping below needs
    // the height from before the turn.
    const int rows = scene.image.rows;
    cv::rotate(scene.image, scene.image, cv::ROTATE_90_CLOCKWISE);
    // A clockwise quarter turn sends (x, y) to (rows - y, x), so the old bottom edge becomes the
    // left one and the sides swap. In an image of 100 rows, x 10, y 20, width 30 and height 40
    // become x 100 - 20 - 40 = 40, y 10, width 40 and height 30.
    outline = {rows - outline.y - outline.height, outline.x, outline.height, outline.width};
  }
  // Taken from the outline after the turns, so the first corner is the one at the top left of the
  // turned image, whichever corner of the page lies there.
  scene.corners = {
      outline.tl(), {outline.br().x, outline.y}, outline.br(), {outline.x, outline.br().y}};
  return scene;
}

TEST(MrzDetector, ReadsItsSettings) {
  // A resolution of 100 is raised to 150, a missing one becomes 500, and 300 is kept as given.
  const struct {
    std::wstring parameters;
    int desiredDpi;
  } cases[] = {
      {parameter(L"DesiredDPI", L"int", L"100"), 150},
      {L"", 500},
      {parameter(L"DesiredDPI", L"int", L"300"), 300},
  };
  for (const auto& each : cases) {
    MrzDetector detector;
    detector.configure(settings(each.parameters), L"M");
    EXPECT_EQ(detector.getConfiguration().DesiredDPI, each.desiredDpi);
  }
  MrzDetector detector;
  EXPECT_EQ(errorOf([&] {
              detector.configure(settings(parameter(L"CharacterHeight", L"float", L"0")), L"M");
            }),
            "Character hight must be positive");
  // Written out by hand because settings() would add a DetectorType. Without one, configure itself
  // throws.
  configuration::Configuration untyped;
  untyped.loadFromString(L"<Configuration><Section name=\"M\"/></Configuration>");
  EXPECT_THROW(detector.configure(untyped, L"M"), std::runtime_error);
}

TEST(MrzDetector, RefusesToProcessWithInvalidSettings) {
  const std::string invalid = "Configuration is invalid (all dynamic parameters must be set/valid)";
  // The rows leave out both needed values, give a side length of zero, pair two line counts with
  // three character counts, and name another detector's type.
  const struct {
    std::wstring parameters;
    std::wstring type;
    std::string error;
  } cases[] = {
      {L"", L"MrzDetector", invalid},
      {parameter(L"MaxSideSize", L"int", L"0"), L"MrzDetector", invalid},
      {kUsable + list(L"MRZLines", {L"3", L"2"}) + list(L"MRZCharacters", {L"30", L"36", L"44"}),
       L"MrzDetector", invalid},
      {kUsable, L"MRFDetector", "Configuration is invalid (incorrect detector type)"},
  };
  const cv::Mat grey(100, 100, CV_8UC1, cv::Scalar(128));
  for (const auto& each : cases) {
    MrzDetector detector;
    // Configuring stays outside errorOf on purpose: these settings are accepted here and refused
    // only once process is called.
    detector.configure(settings(each.parameters, each.type), L"M");
    EXPECT_EQ(errorOf([&] { detector.process(imageOf(grey)); }), each.error);
  }
}

TEST(MrzDetector, AnswersAnEmptyImageWithNothingFound) {
  MrzDetector detector;
  detector.configure(settings(kUsable), L"M");
  // The settings are valid, so this reaches the handling of the image itself. An empty one is
  // answered with a named document and no exception.
  detector.process(QpxImage());
  const Document& document = detector.getDocument();
  EXPECT_EQ(document.name, L"MrzDetector");
  EXPECT_EQ(document.confidence, 0);
  EXPECT_EQ(document.landmark.type, DocumentLandmark::NOT_FOUND);
  EXPECT_TRUE(detector.getProcessedImage().detail().mat.empty());
  EXPECT_TRUE(detector.getDebugImage().detail().mat.empty());
}

TEST(MrzDetector, FindsAPassportPageInEveryQuarterTurn) {
  for (int turns = 0; turns < 4; ++turns) {
    const PassportScene scene = passportOnDesk(turns);
    MrzDetector detector;
    detector.configure(settings(kUsable), L"M");
    detector.process(imageOf(scene.image));
    const Document& document = detector.getDocument();
    EXPECT_EQ(document.confidence, 1) << turns;
    EXPECT_EQ(document.landmark.type, DocumentLandmark::MRZ);
    // The landmark's own corners stay at zero. Its position is given through the projected
    // corners, which equal the page boundary.
    EXPECT_EQ(document.landmark.corners, std::vector<cv::Point2f>(4, cv::Point2f(0, 0)));
    EXPECT_EQ(document.landmark.projectedCorners, document.boundary.corners);
    EXPECT_EQ(document.boundary.confidences, std::vector<float>(4, 0));
    // The tolerance grows with the page: about 1476 by 1038 pixels has a diagonal near 1804, which
    // allows some 36 pixels per corner.
    const double diagonal = cv::norm(scene.corners[0] - scene.corners[2]);
    ASSERT_EQ(document.boundary.corners.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_LT(cv::norm(document.boundary.corners[i] - scene.corners[i]), 0.02 * diagonal)
          << turns << " " << i;
    }
    const QpxImage page = detector.getProcessedImage();
    // The same width and height are expected for all four turns, so the page must come out upright
    // even where the input shows it standing on its side.
    EXPECT_NEAR(page.width(), 1476, 30) << turns;
    EXPECT_NEAR(page.height(), 1038, 30) << turns;
    EXPECT_EQ(page.xDpi(), 300);
  }
}

TEST(MrzDetector, CutsTheFrameInVideoMode) {
  const PassportScene scene = passportOnDesk(0);
  MrzDetector detector;
  detector.configure(settings(kUsable + parameter(L"VideoMode", L"bool", L"yes")), L"M");
  detector.process(imageOf(scene.image));
  const QpxImage crop = detector.getProcessedImage();
  EXPECT_NEAR(crop.width(), 1476, 30);
  EXPECT_NEAR(crop.height(), 1038, 30);
  // In video mode the cut-out has the page's size but no resolution, unlike the 300 dpi reported
  // in the test above.
  EXPECT_EQ(crop.xDpi(), 0);
}

TEST(MrzDetector, IsMadeByTheFactory) {
  std::unique_ptr<Detector> detector(DetectorFactory::getInstance().CreateDetector(L"MrzDetector"));
  EXPECT_EQ(detector->getName(), L"MrzDetector");
}

TEST(MrzDetector, WritesThePageOperationsFromTheEngineResult) {
  mrz_info_type info{};
  // The corners go row by row: top left, top right, bottom left, bottom right. The string below
  // lists them in that same order.
  info.document = {{10, 20}, {110, 20}, {10, 80}, {110, 80}};
  info.document_width = 4.921;
  info.document_height = 3.465;
  EXPECT_EQ(detail::passportPageOperations(info, 300),
            "_DeviceType_2__Do90DegreeRotation_4_DoCropCorrection__DoScaleImageToDPI_300_"
            "DoSkewCorrectionPage__DocDimLarge_4.921_DocDimSmall_3.465_ExternalCornersFront_10,"
            "20,110,20,10,80,110,80");
  // Very small numbers switch to scientific notation. The underscores around the searched text
  // make sure that the whole number is matched and not just a part of it.
  info.document_height = 0.000012345;
  EXPECT_NE(detail::passportPageOperations(info, 300).find("_DocDimSmall_1.2345e-05_"),
            std::string::npos);
}

TEST(MrzOrientation, MapsTheEnginesDirectionCodes) {
  // Codes 1 to 4 mean up, down, right and left. Code 5 lies outside that range and is treated like
  // 0, so MrzDirection gives 0 for it. Up and unknown both need a rotation of 0, so the angle
  // alone cannot tell them apart.
  const struct {
    int code;
    bool up, down, left, right;
    double degrees;
  } cases[] = {
      {0, false, false, false, false, 0},  {1, true, false, false, false, 0},
      {2, false, true, false, false, 180}, {3, false, false, false, true, 90},
      {4, false, false, true, false, -90}, {5, false, false, false, false, 0},
  };
  for (const auto& each : cases) {
    detail::MrzOrientation orientation;
    orientation.setFromEqpxResult(each.code);
    EXPECT_EQ(orientation.IsUp(), each.up) << each.code;
    EXPECT_EQ(orientation.IsDown(), each.down) << each.code;
    EXPECT_EQ(orientation.IsLeft(), each.left) << each.code;
    EXPECT_EQ(orientation.IsRight(), each.right) << each.code;
    EXPECT_EQ(orientation.IsUnknown(), !(each.up || each.down || each.left || each.right));
    EXPECT_EQ(orientation.RotationAngleToUpright(), each.degrees) << each.code;
    EXPECT_EQ(orientation.MrzDirection(), each.code == 5 ? 0 : each.code);
  }
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
