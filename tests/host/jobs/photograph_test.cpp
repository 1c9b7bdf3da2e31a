// From a photograph of a page on a desk to the flat, cropped page.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

// Renders a prose page, projects it into a larger frame as a camera would see it, and checks that
// process() finds its corners and returns it flat and cropped. The frame, page size and corners
// below are shared, so the expected geometry is known exactly and needs no reference images. Later
// tests change one condition at a time: a stated document size, a page without perspective, a
// bowed page, and scenes without a complete page.
const cv::Size kFrame = {2000, 1500};
const cv::Size kPageSize = {1276, 953};
// The order is top left, top right, bottom left, bottom right, not a walk around the outline.
const Corners kCorners = {{{400, 250}, {1600, 300}, {330, 1250}, {1680, 1200}}};
constexpr int kPaper = 235;
const std::string kTetragon = "Front Side/Page Detection/Tetragon/";

cv::Mat page_on_desk(const Desk& desk = {}) {
  return photograph(render_prose_page(kPageSize, {}, kPaper), kFrame, kCorners, desk).image;
}

TEST(Photograph, ThePageComesOutFlatAndCropped) {
  cv::Mat held = page_on_desk();
  // The ellipse covers y 1140 to 1360 around x = 1000, where the page's lower edge lies near y
  // 1225, so it interrupts that edge.
  cv::ellipse(held, {1000, 1250}, {68, 110}, 0, 0, 360, {120, 150, 205}, cv::FILLED);
  const std::map<std::string, cv::Mat> scenes = {
      {"plain", page_on_desk()}, {"textured", page_on_desk({.grain = 15})}, {"finger", held}};
  for (const auto& [name, scene] : scenes) {
    SCOPED_TRACE(name);
    const Processed result = process(kCropOperations, host_image(scene));
    ASSERT_EQ(result.status, 0);
    EXPECT_LE(corner_error(result.report().page_corners(), kCorners), 6);
    EXPECT_EQ(result.report().text(kTetragon + "Rectangularized"), "true");
    EXPECT_NEAR(result.front.width, kPageSize.width, 0.02 * kPageSize.width);
    EXPECT_NEAR(result.front.height, kPageSize.height, 0.02 * kPageSize.height);
  }
}

TEST(Photograph, AKnownDocumentSizeSetsTheAspectAndTheResolution) {
  const Processed result =
      process(kCropOperations + "_DocDimSmall_8.5_DocDimLarge_11", host_image(page_on_desk()));
  ASSERT_EQ(result.status, 0);
  // The page itself has the aspect 953 / 1276, about 0.747, so reaching 8.5 / 11, about 0.773,
  // shows that the stated size overrides the measured shape.
  EXPECT_NEAR(1.0 * result.front.height / result.front.width, 8.5 / 11, 0.01);
  EXPECT_NEAR(result.front.x_dpi, 114, 2);
}

TEST(Photograph, APageSeenSquarelyIsOnlyTurnedAndCropped) {
  for (double angle : {0.0, -4.0}) {
    const Scene scene = lay_on_desk(render_prose_page({800, 1000}, {}, kPaper), angle, 120);
    const Processed result = process(kCropOperations, host_image(scene.image));
    ASSERT_EQ(result.status, 0);
    EXPECT_LE(corner_error(result.report().page_corners(), scene.corners), 6);
    // The entry is absent when no perspective had to be removed, even for the page turned by 4
    // degrees.
    EXPECT_FALSE(result.report().has(kTetragon + "Rectangularized"));
    EXPECT_NEAR(result.front.width, 800, 16);
    EXPECT_NEAR(result.front.height, 1000, 16);
  }
}

// The page with one line across it, sagging by 10 pixels in the middle.
cv::Mat bowed_page() {
  cv::Mat page = blank_page(kPageSize, kPaper);
  page(cv::Rect(100, 475, kPageSize.width - 200, 4)) = cv::Scalar::all(0);
  const cv::Mat flat = photograph(page, kFrame, kCorners).image;
  cv::Mat_<cv::Vec2f> source(kFrame);
  // remap asks where each output pixel comes from. At x = 1000 it reads 10 rows higher, which
  // moves the content down by 10; at x = 400 and 1600 the shift is zero.
  source.forEach([](cv::Vec2f& from, const int* at) {
    const auto x = static_cast<float>(at[1]);
    from = {x, static_cast<float>(at[0]) - 10 + 10 * (x - 1000) * (x - 1000) / (600 * 600)};
  });
  cv::Mat bowed;
  cv::remap(flat, bowed, source, {}, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return bowed;
}

TEST(Photograph, ABowedPageIsMeasuredAndStraightened) {
  const cv::Mat scene = bowed_page();
  const Processed preview = process("_DeviceType_2_DoPreview_0", host_image(scene));
  ASSERT_EQ(preview.status, 0);
  // The bow adds -10 / 600², about -2.8e-5, as the quadratic coefficient. It is negative because y
  // grows downwards.
  EXPECT_NEAR(preview.report().number("Front Side/Page Detection/Preview/Tetragon Sides/Top/a"),
              -2.8e-5, 0.4e-5);

  const Processed result = process(kCropOperations, host_image(scene));
  ASSERT_EQ(result.status, 0);
  const cv::Mat page = to_gray(result.front.mat());
  // The 50-pixel inset keeps dark remains at the page border out of the bounding box. The line was
  // drawn 4 thick, so a sag of 10 left in place would exceed the limit.
  const cv::Rect line = cv::boundingRect(page(cv::Rect(50, 50, page.cols - 100, 850)) < 128);
  EXPECT_GT(line.width, 1000);
  EXPECT_LE(line.height, 4 + 4);
}

TEST(Photograph, WithoutAPageTheImageStaysWholeOrIsRejected) {
  const cv::Size size = {1000, 750};
  cv::Mat desk = blank_page(size, 60);
  add_noise(desk, 2);
  cv::Mat one_edge = desk.clone();
  // The bright area runs off the frame on three sides and leaves one slanted edge, from (300, 0)
  // to (360, 749).
  const std::vector<cv::Point> bright = {{300, 0}, {999, 0}, {999, 749}, {360, 749}};
  cv::fillConvexPoly(one_edge, bright, cv::Scalar::all(kPaper));

  for (const cv::Mat& scene : {desk, one_edge}) {
    const Processed result = process(kCropOperations, host_image(scene));
    ASSERT_EQ(result.status, 0);
    EXPECT_LE(
        corner_error(result.report().page_corners(), {{{0, 0}, {999, 0}, {0, 749}, {999, 749}}}),
        1);
    EXPECT_FALSE(result.report().has(kTetragon + "Rectangularized"));
    EXPECT_EQ(result.front.mat().size(), size - cv::Size(16, 16));  // Less the edge clean-up.
    EXPECT_EQ(process(kCropOperations + "_DoAbortIfPageReject_", host_image(scene)).status,
              VEQPX_ABORT_IF_PAGE_REJECT);
  }
}

}  // namespace
}  // namespace test_support
