// What a host does with the page that one call found: show it, hand it to the next call, and place
// the results in the photograph.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

constexpr char kJson[] = "Metadata_EQPX_SDK_2.0_JSON_Format";
constexpr char kText[] = "Metadata_EQPX_SDK_2.0_Format";
constexpr int kPaper = 235;
const cv::Size kFrame = {1300, 1000};
const cv::Size kPageSize = {850, 630};
// Top left, top right, bottom left, bottom right: an uneven quadrilateral, as a page seen at a
// slant. Code that walks round the outline has to swap the last two.
const Corners kCorners = {{{260, 170}, {1050, 200}, {215, 830}, {1100, 800}}};
// Channels are in OpenCV's order of blue, green, red.
const cv::Vec3b kRed = {0, 0, 255}, kGreen = {0, 255, 0}, kMagenta = {255, 0, 255};

// Gives x and y of each corner in turn, every number followed by a comma, the last one too:
// "260.000000,170.000000," and so on. The list goes straight after the operation's name.
std::string listed(const Corners& corners) {
  std::string list;
  for (cv::Point2f p : corners) list += std::to_string(p.x) + "," + std::to_string(p.y) + ",";
  return list;
}

cv::Mat page_on_desk() {
  return photograph(render_prose_page(kPageSize, {.size = 36}, kPaper), kFrame, kCorners).image;
}

// The point is rounded to the nearest pixel. It must lie inside an image of three 8-bit channels,
// since at() does not check this in release builds; that is why the tests assert status before
// they look at colours.
cv::Vec3b color_at(const HostImage& image, cv::Point2f point) {
  return image.mat().at<cv::Vec3b>(cv::Point(point));
}

TEST(FoundPage, APreviewShowsThePageAndTheRegionOfTheSearch) {
  const HostImage scene = host_image(page_on_desk());
  // Encloses the page on all sides, so the search is narrowed without cutting off a corner.
  const Corners region = {{{150, 100}, {1180, 100}, {150, 900}, {1180, 900}}};
  const Processed drawn = process("_DoPreview_1_UsePrecropROI_" + listed(region), scene);
  ASSERT_EQ(drawn.status, 0);
  ASSERT_EQ(drawn.front.mat().size(), kFrame);
  EXPECT_EQ(drawn.progress.back(), 100);

  const Corners found = drawn.report().page_corners();
  EXPECT_LE(corner_error(found, kCorners), 6);
  // Corners have marks of their own over the green sides, so the sides are looked at in their
  // middles, away from the marks.
  for (cv::Point2f corner : found) EXPECT_EQ(color_at(drawn.front, corner), kMagenta);
  EXPECT_EQ(color_at(drawn.front, (found[0] + found[1]) / 2), kGreen);
  EXPECT_EQ(color_at(drawn.front, (found[1] + found[3]) / 2), kGreen);
  EXPECT_EQ(color_at(drawn.front, (region[0] + region[2]) / 2), kRed);

  // With 0 the preview still succeeds but draws no image; the corners can then be taken from the
  // report, as a test below does.
  const Processed undrawn = process("_DoPreview_0", scene);
  EXPECT_EQ(undrawn.status, 0);
  EXPECT_EQ(undrawn.front.rows, nullptr);
}

TEST(FoundPage, APreviewGrowsToHoldCornersOutsideTheFrame) {
  const Corners outside = {{{-60, 170}, {1050, -30}, {215, 830}, {1340, 800}}};
  const Processed drawn =
      process("_DoPreview_1_ExternalCornersFront_" + listed(outside), host_image(page_on_desk()));
  ASSERT_EQ(drawn.status, 0);
  // The leftmost corner is at -60 and the rightmost at 1340, whose own pixel counts too, which
  // makes 1401. Only the top is exceeded in height, by 30, so the image grows to 1030.
  EXPECT_NEAR(drawn.front.width, 60 + 1341, 2);
  EXPECT_NEAR(drawn.front.height, 30 + kFrame.height, 2);
  for (cv::Point2f corner : outside) {
    // One three-hundredth of the way to the frame's middle: for the corner at (-60, 170) about 2.4
    // pixels right and 1.1 down. Without it some samples would sit on the very border of the
    // image. The shift by (60, 30) turns photograph coordinates into those of the enlarged
    // preview.
    const cv::Point2f inward = (cv::Point2f(650, 500) - corner) / 300;
    EXPECT_EQ(color_at(drawn.front, corner + inward + cv::Point2f(60, 30)), kMagenta);
  }
  // Left of x = 60 lies only the added strip, which is black where nothing is drawn.
  EXPECT_EQ(color_at(drawn.front, {5, 900}), cv::Vec3b());
}

TEST(FoundPage, CornersOrSidesCopiedFromAPreviewGiveTheSameCrop) {
  const HostImage scene = host_image(page_on_desk());
  const Processed direct = process(kCropOperations, scene);
  const struct {
    decltype(&EQPX_CopyFoundCornersDataEx) copy;
    const char* format;
    const char* marker;
    const char* token;
  } cases[] = {
      {EQPX_CopyFoundCornersDataEx, kJson, "Page Detection", "_ExternalCornersFront_"},
      {EQPX_CopyFoundCornersDataEx, kText, "Side 1 tetragon corners", "_ExternalCornersFront_"},
      {EQPX_CopyFoundTetragonSidesDataEx, kJson, "Tetragon Sides", "_ExternalTetragonSidesFront_"},
      {EQPX_CopyFoundTetragonSidesDataEx, kText, "Side 1 tetragon sides",
       "_ExternalTetragonSidesFront_"},
  };
  for (const auto& [copy, format, marker, token] : cases) {
    SCOPED_TRACE(marker);
    const Processed preview = process(std::string("_DoPreview_0_MetadataFormat_") + format, scene);
    // Receives the token followed by the numbers, so that it can be appended to the operations as
    // it is.
    char found[400] = "";
    ASSERT_EQ(copy(format, preview.text.c_str(), marker, token, found), 0);

    const Processed again = process(kCropOperations + found, scene);
    ASSERT_EQ(again.status, 0);
    EXPECT_LE(corner_error(again.report().page_corners(), direct.report().page_corners()), 2);
    EXPECT_NEAR(again.front.width, direct.front.width, 2);
    EXPECT_NEAR(again.front.height, direct.front.height, 2);
    // The two crops may differ by 2 pixels in size, and cv::norm needs equal sizes, so only the
    // part that both cover is compared. The sum of differences is then divided by three channels
    // per pixel, giving a mean difference per value.
    const cv::Rect common =
        cv::Rect({}, again.front.mat().size()) & cv::Rect({}, direct.front.mat().size());
    EXPECT_LT(cv::norm(again.front.mat()(common), direct.front.mat()(common), cv::NORM_L1) /
                  (3.0 * common.area()),
              8);
  }
}

// The middle of the only print on the page.
cv::Point2f middle_of_print(const Scene& scene) {
  const auto& [tl, tr, bl, br] = scene.corners;
  cv::Mat paper = cv::Mat::zeros(scene.image.size(), CV_8U);
  cv::fillConvexPoly(paper, std::vector<cv::Point>{tl, tr, br, bl}, 255);
  // Takes 8 pixels off all round, because the blended edge between paper and desk would otherwise
  // count as ink.
  cv::erode(paper, paper, {}, {-1, -1}, 8);
  std::vector<cv::Point> ink;
  cv::findNonZero(paper & (to_gray(scene.image) < 128), ink);
  // The smallest turned rectangle round the ink has the same centre at any tilt. It stands for the
  // text line only while that line is the sole print.
  return cv::minAreaRect(ink).center;
}

TEST(FoundPage, TextIsReportedWhereItLiesInThePhotograph) {
  cv::Mat page = blank_page(kPageSize, kPaper);
  draw_text(page, "NOTHING BUT PRINTED WORDS", {90, 150}, {.face = Face::kSans, .size = 36});
  const Scene slanted = photograph(page, kFrame, kCorners);
  // Scaling, binarising, enlarging and turning all change the output image, yet the reported place
  // must still be that in the photograph.
  const std::pair<Scene, std::string> cases[] = {
      {slanted, ""},
      {slanted, "_DoScaleImageToDPI_200"},
      {slanted, "_DoEnhancedBinarization_"},
      {slanted, "_FinalImageLargerPixelDim_500"},
      {lay_on_desk(page, 4, 120), "_DoBinarization_"},
      {lay_on_desk(quarter_turned(page, 1), -3, 120), "_Do90DegreeRotation_1"},
      {lay_on_desk(quarter_turned(page, 2), 2, 120), "_Do90DegreeRotation_2"},
      {lay_on_desk(quarter_turned(page, 3), 3, 120), "_Do90DegreeRotation_3"},
  };
  for (const auto& [scene, operations] : cases) {
    SCOPED_TRACE(operations);
    const Processed result =
        process(kCropOperations + "_DoFindTextMP__MetadataCoordinatesInOrgImage_" + operations,
                host_image(scene.image));
    ASSERT_EQ(result.status, 0);
    const Corners line = result.report().corners("Front Side/Text Lines/Lines/0");
    // The first and last corners are opposite each other, so their midpoint is the line's centre,
    // also when a quarter turn changes which corner comes first.
    EXPECT_LE(cv::norm((line[0] + line[3]) / 2 - middle_of_print(scene)), 3);
  }
}

TEST(FoundPage, TheIndexImageShowsWhatWasFoundOnTheBinarisedPage) {
  cv::Mat page = render_text_page({"NOTHING BUT PRINTED WORDS"}, kPageSize, {.size = 36}, kPaper);
  // A black rule 4 pixels high, well below the words, so that text and line fall into separate
  // strips of the crop.
  page(cv::Rect(100, 400, 650, 4)) = cv::Scalar::all(0);
  const HostImage scene = host_image(lay_on_desk(page, 2, 120).image);
  EXPECT_EQ(process(kCropOperations, scene).index.rows, nullptr);

  const Processed result =
      process(kCropOperations + "_DoBinarization__DoFindTextMP__DoFindGraphicLines_", scene);
  ASSERT_EQ(result.status, 0);
  const cv::Mat index = result.index.mat();
  // The index image has the size of the binarised page, so that page's black pixels can serve as a
  // mask on it.
  const cv::Mat ink = result.front.mat() == 0;
  ASSERT_EQ(index.size(), ink.size());
  ASSERT_EQ(index.channels(), 3);

  const cv::Rect print(0, 0, ink.cols, 200), rule(0, 300, ink.cols, 200);
  // The mean over all ink in the strip has to be pure blue to within a millionth, so a single
  // pixel of another colour would fail it. The rule's ink is held to pure red in the same way.
  EXPECT_LT(cv::norm(cv::mean(index(print), ink(print)) - cv::Scalar(255, 0, 0)), 1e-6);
  EXPECT_LT(cv::norm(cv::mean(index(rule), ink(rule)) - cv::Scalar(0, 0, 255)), 1e-6);
  EXPECT_GT(cv::mean(index, ~ink)[1], 250);
}

}  // namespace
}  // namespace test_support
