// Finding, cropping and flattening pages through the public calls.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

const cv::Size kFrame(2000, 1500);
// The order is top left, top right, bottom left, bottom right, by rows and not around the outline.
// Corner lists elsewhere in these tests keep to it, including the text given for external corners.
const Corners kPage = {{{400, 250}, {1600, 300}, {330, 1250}, {1680, 1200}}};
const std::string kDetection = "Front Side/Page Detection/";
const std::string kPreview = "_DeviceType_2_DoPreview_0";
const std::string kScanOperations = "_DeviceType_0_DoCropCorrection__DoSkewCorrectionPage_";

// Leaves the page its border, so that sizes are those of the crop.
const std::string kExactCrop = kCropOperations + setting("EdgeCleanup.enable=0");

// The size is the mean length of opposite sides of kPage: (1201 + 1351) / 2 = 1276 across and
// (1002 + 904) / 2 = 953 down. A flattened crop is expected to come out at about this size, so the
// two must change together.
cv::Mat paper() { return render_prose_page({1276, 953}, {.size = 24}, 235); }

cv::Mat photo(const Desk& desk = {}) { return photograph(paper(), kFrame, kPage, desk).image; }

cv::Mat bare_desk() {
  cv::Mat desk(kFrame, CV_8UC3, cv::Scalar::all(60));
  add_noise(desk, 2);
  return desk;
}

// Corners sit on the last pixel and not one past it, so a frame 2000 wide ends at 1999.
Corners corners_of(cv::Size size) {
  const float right = size.width - 1;
  const float bottom = size.height - 1;
  return {{{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}};
}

void expect_size(const HostImage& image, cv::Size size, int tolerance) {
  EXPECT_NEAR(image.width, size.width, tolerance);
  EXPECT_NEAR(image.height, size.height, tolerance);
}

TEST(PageDetection, APhotographedPageComesOutFlat) {
  cv::Mat with_finger = photo();
  // The page's bottom edge passes x = 1000 at about y = 1225. The ellipse spans 1130 to 1350 there
  // and hides a stretch of that edge, which the search has to bridge.
  cv::ellipse(with_finger, {1000, 1240}, {65, 110}, 0, 0, 360, {120, 150, 200}, cv::FILLED);
  for (const auto& [name, image] : std::map<std::string, cv::Mat>{
           {"plain", photo()}, {"grainy desk", photo({.grain = 15})}, {"finger", with_finger}}) {
    SCOPED_TRACE(name);
    const Processed result = process(kCropOperations, host_image(image));
    ASSERT_EQ(result.status, 0);
    EXPECT_LE(corner_error(result.report().page_corners(), kPage), 6);
    EXPECT_EQ(result.report().text(kDetection + "Tetragon/Rectangularized"), "true");
    expect_size(result.front, {1276, 953}, 20);
    // Progress may repeat a value but must not go back.
    EXPECT_TRUE(std::ranges::is_sorted(result.progress));
  }
}

TEST(PageDetection, TheDocumentsSizeSetsAspectAndResolution) {
  const Processed result =
      process(kCropOperations + "_DocDimSmall_8.5_DocDimLarge_11", host_image(photo()));
  ASSERT_EQ(result.status, 0);
  // 8.5 / 11 = 0.773, where the photograph alone would give 953 / 1276 = 0.747.
  EXPECT_NEAR(1.0 * result.front.height / result.front.width, 0.773, 0.01);
  // 1276 pixels over 11 inches is 116 dpi and 953 over 8.5 is 112; the expected 114 lies midway.
  EXPECT_NEAR(result.front.x_dpi, 114, 2);
}

TEST(PageDetection, GivenCornersReplaceTheSearch) {
  const HostImage image = host_image(photo());
  const auto crop_to = [&](const std::string& corners) {
    return process(kExactCrop + "_ExternalCornersFront_" + corners, image);
  };
  const Processed result = crop_to("400,250,1600,300,330,1250,1680,1200");
  ASSERT_EQ(result.status, 0);
  EXPECT_LT(corner_error(result.report().page_corners(), kPage), 0.01);
  expect_size(result.front, {1276, 953}, 4);
  // The top right corner now lies only 24 pixels to the right of the top left one, and such a page
  // is refused.
  EXPECT_EQ(crop_to("400,250,424,300,330,1250,1680,1200").status, VEQPX_IP_BAD_EXTERNAL_PAGE);
}

TEST(PageDetection, ABowedPageIsStraightened) {
  cv::Mat page = blank_page({1276, 953}, 235);
  cv::line(page, {100, 476}, {1176, 476}, cv::Scalar::all(0), 3);
  const cv::Mat flat = photograph(page, kFrame, kPage).image;
  cv::Mat sources(kFrame, CV_32FC2);
  // The row comes first in the position. At x = 1000 the source lies 10 pixels lower, so the
  // picture moves up by 10; at x = 400 and 1600, where the page's top corners are, the shift is
  // zero. The top edge becomes a parabola through unmoved corners.
  sources.forEach<cv::Point2f>([](cv::Point2f& source, const int* at) {
    source = cv::Point2f(at[1], at[0] + 10 * (1 - std::pow((at[1] - 1000) / 600.0, 2)));
  });
  cv::Mat bowed;
  cv::remap(flat, bowed, sources, {}, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  const HostImage image = host_image(bowed);

  // The parabola's coefficient is 10 / 600² = 2.8e-5.
  EXPECT_NEAR(process(kPreview, image).report().number(kDetection + "Preview/Tetragon Sides/Top/a"),
              2.8e-5, 0.4e-5);

  const Processed result = process(kCropOperations, image);
  ASSERT_EQ(result.status, 0);
  const cv::Mat ink = to_gray(result.front.mat())(cv::Rect(150, 100, 950, 750)) < 100;
  // The printed line is 3 pixels thick. If it is straight again, the box around its ink is hardly
  // taller than that, and 4 pixels are allowed for what remains.
  EXPECT_LE(cv::boundingRect(ink).height, 3 + 4);
}

TEST(PageDetection, ATurnedScanIsCroppedToThePage) {
  const cv::Mat scan =
      to_gray(lay_on_desk(render_prose_page({1700, 2200}, {.size = 33}), 3, 120, {10, 4}).image);
  // One scan goes through several settings, bit depths and operations, and each route has to
  // arrive at the same page size.
  const auto expect_page = [](const std::string& operations, const HostImage& image) {
    SCOPED_TRACE(operations + " at " + std::to_string(image.bits) + " bits");
    const Processed result = process(operations, image);
    ASSERT_EQ(result.status, 0);
    expect_size(result.front, {1700, 2200}, 8);
  };
  expect_page(kScanOperations, host_image(scan, 200));
  expect_page(kScanOperations + setting("CSkewDetect.use_image=1"), host_image(scan, 200));
  expect_page(kScanOperations + setting("CSkewDetect.use_image=2"), host_image(scan, 200));
  expect_page(kScanOperations, host_bitonal(scan, 200));
  expect_page(kExactCrop, host_bitonal(scan, 200));
}

TEST(PageDetection, WithoutAPageTheImageStaysAsItIs) {
  cv::Mat one_edge = bare_desk();
  // The bright area runs off the frame on three sides, so the only edge to be seen is the slanted
  // one from (900, 0) to (1100, 1499). One edge must not be taken for a page.
  const std::vector<cv::Point> beyond_edge = {{900, 0}, {1999, 0}, {1999, 1499}, {1100, 1499}};
  cv::fillConvexPoly(one_edge, beyond_edge, cv::Scalar::all(235));
  for (const cv::Mat& scene : {bare_desk(), one_edge}) {
    const HostImage image = host_image(scene);
    // Correcting the light could change pixels, and the output is compared with the scene exactly.
    const Processed result =
        process(kExactCrop + setting("CSkewDetect.correct_illumination.Bool=0"), image);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(corner_error(result.report().page_corners(), corners_of(kFrame)), 0);
    ASSERT_EQ(result.front.mat().size(), kFrame);
    EXPECT_EQ(cv::norm(result.front.mat(), scene, cv::NORM_INF), 0);
  }
  // The default is to hand the image back with the frame's own corners. With this operation the
  // missing page becomes an error status instead.
  EXPECT_EQ(process(kCropOperations + "_DoAbortIfPageReject_", host_image(bare_desk())).status,
            VEQPX_ABORT_IF_PAGE_REJECT);
}

TEST(PageDetection, APageThatIsNotToBeWarpedIsCroppedWhereItLies) {
  const Processed result = process(kExactCrop + setting("CSkewDetect.do_rectangularization.Bool=0"),
                                   host_image(photo()));
  ASSERT_EQ(result.status, 0);
  // Without the warp the crop comes close to the box around kPage, 1680 - 330 = 1350 by 1250 - 250
  // = 1000.
  expect_size(result.front, {1346, 991}, 12);
  // The page's left edge leans from x = 400 to 330, about 70 pixels over the crop's height. A
  // strip starting at 90 therefore lies on the paper's margin all the way down, and its mean stays
  // near the paper's level and not the desk's.
  const cv::Mat margin = to_gray(result.front.mat())(cv::Rect(90, 70, 20, 850));
  EXPECT_GT(cv::mean(margin)[0], 200);
}

TEST(PageDetection, TheFastPreviewNeedsNoStartedEngine) {
  cv::Mat frame = photo();
  // The record only borrows the frame's pixels through these row pointers, so the frame and this
  // vector must outlive the calls below.
  std::vector<unsigned char*> rows;
  for (int y = 0; y < frame.rows; ++y) rows.push_back(frame.ptr(y));
  eqpx_image_type record = {
      frame.data, nullptr, rows.data(), 0, frame.rows, frame.cols, static_cast<int>(frame.step),
      3,          24,      72,          72};
  tetragon_type t;
  HostImage drawn;
  ASSERT_EQ(EQPX_FastCameraPreview({}, 2, &drawn, &t, record), 0);
  const auto point = [](double_point_type p) { return cv::Point2f(p.x, p.y); };
  EXPECT_LE(corner_error({point(t.top_left), point(t.top_right), point(t.bottom_left),
                          point(t.bottom_right)},
                         kPage),
            10);
  // The call was given an image to draw into; a difference of over 100 levels from the frame shows
  // that it marked the picture and did not just copy it.
  EXPECT_GT(cv::norm(drawn.mat(), frame, cv::NORM_INF), 100);

  EXPECT_EQ(EQPX_FastCameraPreview({100, 600, 0, 1}, 1, nullptr, &t, record),
            VEQPX_IP_BAD_DPI_ERROR);
  // Only the stated size shrinks. The row pointers and the row length still fit the larger frame.
  record.width = record.height = 40;
  EXPECT_EQ(EQPX_FastCameraPreview({}, 2, nullptr, &t, record), VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR);
}

TEST(PageDetection, TheScaledSearchGivesATokenForTheFullImage) {
  const HostImage image = host_image(photo());
  // The second aspect is close to the page's own height over width, 953 / 1276 = 0.747.
  for (const double aspect : {0.0, 0.75}) {
    char token[EQPX_CORNERS_TOKEN_SIZE];
    ASSERT_EQ(EQPX_DetectScaledPage({}, token, {aspect}, image), 0);
    // The token is appended to the operations as it is, so it has to be a complete operation
    // itself. Its corners may be 16 pixels off, against 6 for a search of the full image.
    const Processed result = process(kPreview + token, image);
    ASSERT_EQ(result.status, 0);
    EXPECT_LE(corner_error(result.report().page_corners(), kPage), 16) << token;
  }
}

TEST(PageDetection, APreviewTellsSharpFromBlurred) {
  const auto verdict = [](const cv::Mat& image) {
    return process("_DeviceType_2_DoPreview_6", host_image(image))
        .report()
        .text(kDetection + "Tetragon/Blurry");
  };
  cv::Mat image = photo();
  EXPECT_EQ(verdict(image), "false");
  // With no kernel size given, OpenCV derives it from the sigma of 4.
  cv::GaussianBlur(image, image, {}, 4);
  EXPECT_EQ(verdict(image), "true");
}

TEST(PageDetection, UnevenLightIsLevelled) {
  cv::Mat page = blank_page({1276, 953}, 240);
  // Paper of 240 times 170 / 240 is 170, a spread of 70 levels going in. Less than half of that
  // may be left between the two sides of the crop.
  light_unevenly(page, 170.0 / 240, 1);
  const Processed result =
      process(kCropOperations, host_image(photograph(page, kFrame, kPage).image));
  ASSERT_EQ(result.status, 0);
  const cv::Mat gray = to_gray(result.front.mat());
  EXPECT_LT(std::abs(gray.at<uint8_t>(470, 1250) - gray.at<uint8_t>(470, 25)), 35);
}

TEST(PageDetection, ABackWithoutEdgesIsCroppedLikeItsFront) {
  const cv::Mat front = to_gray(lay_on_desk(blank_page({600, 800}), 4, 80, {10, 2}).image);
  // The back is one flat level and offers no edge at all, so its crop can only come from the
  // front's.
  const HostImage back = host_image(cv::Mat(front.size(), CV_8UC1, 10), 200);
  const Processed result = process(kScanOperations, host_image(front, 200), &back);
  ASSERT_EQ(result.status, 0);
  expect_size(result.front, {600, 800}, 6);
  expect_size(result.back, result.front.mat().size(), 1);
}

TEST(PageDetection, ABackWithoutEdgesStaysWholeBehindAWarpedFront) {
  const HostImage back = host_image(bare_desk());
  const Processed result = process(kExactCrop, host_image(photo()), &back);
  ASSERT_EQ(result.status, 0);
  expect_size(result.front, {1276, 953}, 20);
  // A crop that was only turned carries over to the back, but a perspective warp does not: this
  // back keeps the whole frame, to the pixel.
  expect_size(result.back, kFrame, 0);
}

TEST(PageDetection, AScannerThatDidTheJobIsBelieved) {
  const HostImage image =
      host_image(lay_on_desk(blank_page({600, 800}), 0, 80, {10, 2}).image, 200);
  const std::string deskewed = kScanOperations + setting("SystemConfig.QPXHardwareAvailable=1") +
                               setting("TvxScsi.Deskew.Complete=1");
  // The scanner is said to have straightened the image but not cropped it, so the engine still
  // crops. Once cropping is reported as done too, the image has to keep its full size, desk
  // included.
  expect_size(process(deskewed, image).front, {600, 800}, 6);
  expect_size(process(deskewed + setting("TvxScsi.AutoCrop.Complete=1"), image).front,
              image.mat().size(), 0);
}

TEST(PageDetection, AChequeIsFittedByItsCodeLineAndTurnedUpright) {
  for (const int quarters : {1, 2, 3}) {
    SCOPED_TRACE(quarters);
    const Scene scene =
        lay_on_desk(quarter_turned(render_cheque(kChequeCodeLine, 250), quarters), 2, 150);
    const Processed result =
        process(kExactCrop + "_ProcessCheckFront__DoFindTextMICR__Do90DegreeRotation_4",
                host_image(scene.image));
    ASSERT_EQ(result.status, 0);
    EXPECT_LE(corner_error(result.report().page_corners(), scene.corners), 12);
    // After one or three quarter turns the cheque stands on end, so this size already fails if it
    // is not turned back.
    expect_size(result.front, {1500, 688}, 20);
    EXPECT_EQ(result.report().of_lines("Label"), Lines{"MICR"});
    // The size cannot tell upright from upside down. The code line can: it belongs near the foot
    // of the 688 pixel height, and on an inverted cheque it would be near the top.
    EXPECT_GT(result.report().corners("Front Side/Text Lines/Lines/0")[0].y, 550);
  }
}

TEST(PageDetection, ADocumentIsFittedByItsZoneOrElseSearchedFor) {
  const std::string operations = kExactCrop + "_ProcessMrzDoc__DoRecognizeTextMRZ_";
  const Scene scene = lay_on_desk(render_mrz_document(kPassportZone, 300), -2, 150);
  const Processed passport = process(operations, host_image(scene.image));
  ASSERT_EQ(passport.status, 0);
  EXPECT_LE(corner_error(passport.report().page_corners(), scene.corners), 12);
  EXPECT_EQ(passport.report().of_lines("OCR Data"), kPassportZone);
  EXPECT_NEAR(passport.report().number("Front Side/Text Lines/Lines/0/Char Confidences/0"), 90, 10);

  const HostImage no_zone = host_image(photograph(blank_page({1276, 953}), kFrame, kPage).image);
  // The same page without a zone is run both ways: with 0 its edges are searched for instead, with
  // 1 it is given up and the whole frame is reported.
  const auto corners_if = [&](const std::string& reject) {
    return process(operations + setting("CSkewDetect.reject_bad_mrz_doc.Bool=" + reject), no_zone)
        .report()
        .page_corners();
  };
  EXPECT_LE(corner_error(corners_if("0"), kPage), 6);
  EXPECT_EQ(corner_error(corners_if("1"), corners_of(kFrame)), 0);
}

TEST(PageDetection, OddImagesAndSettingsDoNoHarm) {
  const std::string variants[] = {
      kCropOperations + setting("CSkewDetect.Remove_Small_Tabs=1"),
      kScanOperations + "_DoSkewCorrectionAlt_" + setting("CSkewDetect.use_image=2"),
      "_DeviceType_0" + setting("CSkewDetect.correct_left=1") +
          setting("CSkewDetect.convert_to_gray.Bool=1")};
  for (const cv::Size size : {cv::Size(24, 24), {30, 30}, {41, 400}, {400, 29}, {150, 120}}) {
    cv::Mat image(size, CV_8UC3, cv::Scalar::all(128));
    add_noise(image, 127);
    // A black left third gives the noise one strong straight edge, so that the search has
    // something to start from even at 24 pixels, where it is 8 columns wide.
    image.colRange(0, size.width / 3) = cv::Scalar::all(0);
    for (const int dpi : {25, 100, 2400}) {
      for (const std::string& operations : variants) {
        for (const HostImage& input : {host_image(image, dpi), host_bitonal(to_gray(image), dpi)}) {
          const int status = process(operations, input, &input).status;
          // A size that is too small may be refused; any other failure counts against the engine.
          // The image is its own back, so both sides are covered.
          EXPECT_TRUE(status == 0 || status == VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR)
              << status << ' ' << size << ' ' << dpi << ' ' << operations;
        }
      }
    }
  }
}

}  // namespace
}  // namespace test_support
