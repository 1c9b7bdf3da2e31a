// The roads through page detection that a photograph does not take.

#include "engine/pagedetect/pagedetect.h"

#include "tests/engine/pagedetect/default_settings.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

using namespace test_support;

struct Job {
  explicit Job(const cv::Mat& mat) : image(to_image(mat, 200)), settings(default_settings(image)) {
    settings.auto_crop = settings.auto_deskew = true;
  }

  PageRequest request() { return {image, settings, result, {nullptr, &lines}}; }
  Status run() { return detect_page(std::array{request()}); }

  Image image;
  page_detect_settings_type settings;
  page_detect_result_type result;
  text_line_list_type lines;
};

cv::Mat scan(const cv::Rect& page = {100, 100, 500, 600}) {
  cv::Mat image(800, 700, CV_8UC3, cv::Scalar::all(20));
  add_noise(image, 4);
  image(page) = cv::Scalar::all(230);
  return image;
}

TEST(DetectPage, BandsGoBackOnlyIntoTheImageTheyCameFrom) {
  cv::Mat banded = scan();
  banded.colRange(0, 30) = cv::Scalar::all(90);
  banded.rowRange(0, 20) = cv::Scalar::all(90);
  banded.rowRange(770, 800) = cv::Scalar::all(90);
  for (const bool to_gray : {false, true}) {
    Job job(banded);
    job.settings.correct_left = job.settings.correct_top = 1;
    job.settings.keep_filler_if_no_crop = true;
    job.settings.auto_crop = false;
    job.settings.convert_to_gray = to_gray;
    ASSERT_OK(job.run());
    EXPECT_EQ(job.result.bands.width, (PerSide<int>{32, 0, 22, 38}));
    EXPECT_EQ(job.result.bands.preserve_bands, !to_gray);
    EXPECT_EQ(same_pixels(to_mat(job.image), banded), !to_gray);
    EXPECT_NEAR(job.result.page_corners.top_left.x, to_gray ? 68 : 100, 4);
  }
}

TEST(DetectPage, WordsFollowAScaledPage) {
  Job job(scan());
  const tetragon_type box = upright_tetragon(200, 200, 400, 240);
  job.lines.lines.push_back({.corners = box, .words = {{box}}});
  job.settings.do_scale_to_dpi = true;
  job.settings.use_org_dpi_for_barcodes = false;
  job.settings.working_scaled_dpi = 100;
  ASSERT_OK(job.run());
  EXPECT_EQ(job.image.format(), (ImageFormat{350, 400, 24, 3, 100, 100}));
  EXPECT_NEAR(job.result.page_result.rot_width, 250, 3);
  EXPECT_EQ(job.lines.lines[0].words[0].corners.top_right.x, 200);
  EXPECT_NEAR(job.result.tetragon_lms.top_left.x, 100, 3);
  EXPECT_NEAR(job.result.tetragon_lms_current.top_left.x, 50, 2);
}

TEST(DetectPage, TheSidesOfGivenCornersCanBeGivenInTurn) {
  Job first(scan());
  first.settings.use_external_page_corners = true;
  first.settings.external_page_corners = {{100, 100}, {600, 120}, {90, 700}, {610, 680}};
  first.settings.do_rectangularization_detection = first.settings.do_rectangularization = true;
  ASSERT_OK(first.run());

  Job second(scan());
  second.settings = first.settings;
  second.settings.external_sides = first.result.sides;
  second.settings.use_external_tetragon_sides = true;
  EXPECT_EQ(second.run(), Status::kBadExternalPage);
  second.settings.use_external_page_corners = false;
  ASSERT_OK(second.run());
  EXPECT_NEAR(second.image.width(), first.image.width(), 1);
  EXPECT_NEAR(second.result.tetragon_crop.bottom_right.x, 610, 0.01);
}

TEST(DetectPage, AWarpThatFailsLeavesThePixelsForTheNextTry) {
  cv::Mat lit = scan({20, 20, 660, 760});
  light_unevenly(lit, 0.7, 1);
  Job job(lit);
  job.settings.use_external_tetragon_sides = job.settings.try_parabolic_fit = true;
  job.settings.do_rectangularization_detection = job.settings.do_rectangularization = true;
  job.settings.correct_illumination = true;
  // The corners exist, but the curves in between bulge too much to meet.
  job.settings.external_sides = {
      {0.002, -1.6, 20, 20}, {0, 0, 680, 680}, {0.002, -1.4, 20, 20}, {0, 0.02, 760, 760}};
  EXPECT_EQ(job.run(), Status::kNoIntersection);
  EXPECT_TRUE(job.result.rect_dev_detected);
  EXPECT_TRUE(same_pixels(to_mat(job.image), lit));
}

TEST(DetectPage, ASnippetIsCutOutWithItsMargin) {
  Job job(scan());
  job.settings.recognize_text_snippet = true;
  job.settings.text_snippet_margin_min = 50;
  job.settings.text_snippet = {200, 300, 500, 340};
  ASSERT_OK(job.run());
  EXPECT_EQ(job.image.bounds(), (Rect{0, 0, 399, 139}));
  EXPECT_TRUE(job.result.use_snippet_roi);
  EXPECT_EQ(std::pair(job.result.snippet_offset_y, job.result.roi.top_left.y),
            std::pair(250, 50.0));
  job.settings.text_snippet = {900, 0, 950, 40};
  EXPECT_EQ(job.run(), Status::kImageParam);
}

TEST(DetectPage, ANarrowPageIsTooLittlePaperToLevel) {
  cv::Mat strip(700, 1600, CV_8UC3, cv::Scalar::all(20));
  strip(cv::Rect(60, 250, 1480, 270)) = cv::Scalar::all(230);
  Job job(strip);
  job.settings.correct_illumination = true;
  EXPECT_OK(job.run());
}

TEST(DetectPage, AnUntrustedBackMirrorsTheFront) {
  const cv::Mat turned = lay_on_desk(blank_page({500, 600}), 3, 80, {20, 4}).image;
  Job front(turned);
  Job back(turned);
  front.settings.trust_back_side = back.settings.trust_back_side = 0;
  front.settings.auto_deskew_content = true;
  front.settings.auto_deskew_edges = false;
  ASSERT_OK(detect_page(std::array{front.request(), back.request()}));
  const page_result_type& page = front.result.page_result;
  EXPECT_NEAR(page.alt_angle, 3, 0.3);
  EXPECT_EQ(back.result.page_result.angle, -page.angle);
  EXPECT_EQ(back.result.page_result.side_crop_confidence.left, page.side_crop_confidence.right);
  EXPECT_EQ(back.result.tetragon_lms.top_left.x,
            turned.cols - front.result.tetragon_lms.top_right.x);
}

TEST(DetectPage, ASideThatCropsIntoTheSheetBorrowsTheOthersEdge) {
  // A dark picture runs off the back's left edge, so that only a part of that edge shows there.
  cv::Mat partial = scan({160, 100, 440, 600});
  partial(cv::Rect(160, 250, 100, 450)) = cv::Scalar::all(20);
  for (const bool reconcile : {false, true}) {
    Job front(scan());
    Job back(partial);
    front.settings.reconcile_crop = reconcile;
    ASSERT_OK(detect_page(std::array{front.request(), back.request()}));
    EXPECT_NEAR(back.result.page_result.rot_width, reconcile ? 500 : 440, 6);
    EXPECT_NEAR(front.result.page_result.rot_width, 500, 6);
  }
}

}  // namespace
}  // namespace eqpx
