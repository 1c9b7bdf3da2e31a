// The roads through page detection that a photograph does not take.

#include "engine/pagedetect/pagedetect.h"

#include <opencv2/imgproc.hpp>

#include "tests/engine/pagedetect/default_settings.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

using namespace test_support;

// Bundles what one side of a sheet needs for detection. The request refers to these members, so
// detection changes the image, result and lines in place, the tests read them back here, and a Job
// has to outlive the requests made from it.
struct Job {
  explicit Job(const cv::Mat& mat) : image(to_image(mat, 200)), settings(default_settings(image)) {
    settings.auto_crop = settings.auto_deskew = true;
  }

  PageRequest request() { return {image, settings, result, {nullptr, &lines}}; }
  Status run() { return detect_page(std::array{request()}); }

  // Declared before the settings, because members are initialised in this order and the default
  // settings are loaded from the image's format.
  Image image;
  page_detect_settings_type settings;
  page_detect_result_type result;
  text_line_list_type lines;
};

cv::Mat scan(const cv::Rect& page = {100, 100, 500, 600}) {
  cv::Mat image(800, 700, CV_8UC3, cv::Scalar::all(20));
  // Noise goes on before the page is painted, so the desk varies while the paper is flat.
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
    // The bands found reach a little past the painted ones: 32 for 30 columns on the left, 22 for
    // 20 rows at the top and 38 for 30 at the bottom. A grey image does not get them back, so its
    // page starts at 100 - 32 = 68.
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
  // The image has 200 dpi, so 100 halves it, and the word's right end goes from 400 to 200.
  // tetragon_lms stays in the coordinates of the original, while tetragon_lms_current follows the
  // scaled image.
  job.settings.working_scaled_dpi = 100;
  ASSERT_OK(job.run());
  EXPECT_EQ(job.image.format(), (ImageFormat{350, 400, 24, 3, 100, 100}));
  EXPECT_NEAR(job.result.page_result.rot_width, 250, 3);
  EXPECT_EQ(job.lines.lines[0].words[0].corners.top_right.x, 200);
  EXPECT_NEAR(job.result.tetragon_lms.top_left.x, 100, 3);
  EXPECT_NEAR(job.result.tetragon_lms_current.top_left.x, 50, 2);
}

TEST(DetectPage, ScalesDownByAFactorAndTowardsAResolution) {
  struct Case {
    int scale_down_factor, minimum_dpi;
    double scale;
  };
  // A minimum resolution picks a scale that does not fall below it: 120 gives 2/3, or 133 dpi, and
  // 140 gives 3/4, or 150 dpi, while 150 leaves the image alone, as does 10. Where both are set,
  // the factor's 0.5 and another 0.5 from 100 down to 50 dpi multiply to 0.25.
  for (const Case& c : {Case{120, 0, 0.5},
                        {0, 100, 0.5},
                        {0, 120, 2.0 / 3},
                        {0, 140, 0.75},
                        {0, 150, 1},
                        {0, 10, 1},
                        {120, 50, 0.25}}) {
    SCOPED_TRACE(testing::Message() << c.scale_down_factor << ' ' << c.minimum_dpi);
    Job job(scan());
    job.settings.convert_to_gray = job.settings.determine_scaling_factor = true;
    job.settings.scale_image_down = c.scale_down_factor > 0;
    job.settings.scale_down_factor = c.scale_down_factor;
    job.settings.minimum_dpi = c.minimum_dpi;
    ASSERT_OK(job.run());
    EXPECT_NEAR(job.image.width(), 700 * c.scale, 2);
    EXPECT_NEAR(job.image.x_dpi(), 200 * c.scale, 1);
    EXPECT_NEAR(job.result.use_page_corners.bottom_right.y, 700 * c.scale, 3);
    // Dividing by 16 lets any green from 224 to 239 pass.
    EXPECT_EQ(job.result.page_color.green / 16, 230 / 16);
  }
}

TEST(DetectPage, OnlyAPageWithContrastIsStretched) {
  // Ink at 30 is 170 levels from the paper at 200, which is stretched to 227; ink at 120 is only
  // 80 away, and the paper keeps its 200.
  for (const auto& [ink, paper] : {std::pair(30, 227), {120, 200}}) {
    cv::Mat image = scan();
    image(cv::Rect(100, 100, 500, 600)) = cv::Scalar::all(200);
    image(cv::Rect(200, 300, 200, 100)) = cv::Scalar::all(ink);
    Job job(image);
    job.settings.stretch_brightness = true;
    ASSERT_OK(job.run());
    EXPECT_EQ(*job.image.pixel(300, 200), paper);
  }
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
  // Corners and sides together are refused. The same job then runs with the sides alone, and their
  // intersections give back the corner at 610.
  EXPECT_EQ(second.run(), Status::kBadExternalPage);
  second.settings.use_external_page_corners = false;
  ASSERT_OK(second.run());
  EXPECT_NEAR(second.image.width(), first.image.width(), 1);
  EXPECT_NEAR(second.result.tetragon_crop.bottom_right.x, 610, 0.01);
}

TEST(DetectPage, LinesOfEitherDirectionFollowTheWarp) {
  const tetragon_type page = {{100, 100}, {600, 160}, {60, 700}, {640, 660}};
  Job job(scan());
  job.settings.use_external_page_corners = true;
  job.settings.external_page_corners = page;
  job.settings.do_rectangularization_detection = job.settings.do_rectangularization = true;
  for (const LineDirection direction : {LineDirection::kHorizontal, LineDirection::kVertical}) {
    job.lines.lines.push_back({.corners = page, .direction = direction});
  }
  ASSERT_OK(job.run());
  // The lines were given the page's own corners, so after the warp their top right corner has to
  // lie in that of the image.
  for (const text_line_type& line : job.lines.lines) {
    EXPECT_NEAR(line.corners.top_right.x, job.image.width(), 2);
    EXPECT_NEAR(line.corners.top_right.y, 0, 1);
  }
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
  // Illumination correction is on as well, so pixels corrected before the warp failed would show
  // up in the comparison below. The detection itself still counts as made.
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
  // A margin of 50 turns 200 to 500 into 150 to 550 and 300 to 340 into 250 to 390, hence 400 by
  // 140 pixels. The cut starts at row 250, and the snippet 50 rows into it.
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
  ASSERT_OK(job.run());
  // Too little paper is not an error: the run succeeds and this flag reports it.
  EXPECT_TRUE(job.result.illumination_correction_failed);
}

TEST(DetectPage, AnImageTooSmallForAPageIsNotMeasuredForContentSkew) {
  // With the default offsets of 2 pixels a side, a page needs 28 pixels both ways.
  for (const auto& [size, measured] : {std::pair(27, false), std::pair(28, true)}) {
    cv::Mat image(size, size, CV_8UC3, cv::Scalar::all(20));
    image(cv::Rect(5, 5, size - 10, size - 10)) = cv::Scalar::all(230);
    Job job(image);
    job.settings.auto_deskew_content = true;
    ASSERT_OK(job.run());
    EXPECT_EQ(job.result.page_result.alt_angle_used, measured) << size;
  }
}

TEST(DetectPage, ARejectedPageLeavesNoBoxOfItsOwn) {
  cv::Mat one_edge = scan({0, 0, 1, 1});
  // The one-pixel page above leaves a noisy desk, on which this polygon paints paper with a single
  // slanting edge; its other sides lie on the image's border.
  const std::vector<cv::Point> beyond_edge = {{300, 0}, {699, 0}, {699, 799}, {400, 799}};
  cv::fillConvexPoly(one_edge, beyond_edge, cv::Scalar::all(230));
  Job job(one_edge);
  job.settings.do_rectangularization_detection = true;
  ASSERT_OK(job.run());
  const tetragon_type whole = corners_of(job.image.bounds());
  for (const tetragon_type& box :
       {job.result.page_corners, job.result.tetragon_lms, job.result.tetragon_crop}) {
    for (auto corner : kCorners) {
      EXPECT_EQ((box.*corner).x, (whole.*corner).x);
      EXPECT_EQ((box.*corner).y, (whole.*corner).y);
    }
  }
  EXPECT_FALSE(job.result.rect_dev_detected || job.result.rect_dev_corrected);
  EXPECT_TRUE(same_pixels(to_mat(job.image), one_edge));
}

TEST(DetectPage, AnUntrustedBackMirrorsTheFront) {
  const cv::Mat turned = lay_on_desk(blank_page({500, 600}), 3, 80, {20, 4}).image;
  Job front(turned);
  // Both sides get the same picture, turned by 3 degrees, so an angle measured on the back would
  // have the front's sign. The negated angles and the swapped left and right come from mirroring.
  Job back(turned);
  front.settings.trust_back_side = back.settings.trust_back_side = 0;
  front.settings.auto_deskew_content = true;
  front.settings.auto_deskew_edges = false;
  ASSERT_OK(detect_page(std::array{front.request(), back.request()}));
  const page_result_type& page = front.result.page_result;
  EXPECT_NEAR(page.alt_angle, 3, 0.3);
  EXPECT_EQ(back.result.page_result.angle, -page.angle);
  EXPECT_EQ(back.result.page_result.alt_angle, -page.alt_angle);
  EXPECT_EQ(back.result.page_result.side_crop_confidence.left, page.side_crop_confidence.right);
  EXPECT_EQ(back.result.tetragon_lms.top_left.x,
            turned.cols - front.result.tetragon_lms.top_right.x);
}

TEST(DetectPage, ASideWithAWeakAngleTakesTheOthers) {
  Job front(lay_on_desk(blank_page({500, 600}), 3, 80, {20, 4}).image);
  // Below row 300 the page gives way to dark, and a disc is painted over it, leaving little
  // straight edge to measure. The back's own angle would be near -2, so the exact negative of the
  // front's, near -3, shows that it was taken over.
  cv::Mat torn = lay_on_desk(blank_page({500, 600}), -2, 80, {20, 4}).image;
  torn.rowRange(300, torn.rows) = cv::Scalar::all(20);
  cv::circle(torn, {340, 380}, 280, cv::Scalar::all(235), cv::FILLED);
  Job back(torn);
  front.settings.conf_low = 70;
  ASSERT_OK(detect_page(std::array{front.request(), back.request()}));
  EXPECT_NEAR(front.result.page_result.angle, 3, 0.1);
  EXPECT_EQ(back.result.page_result.angle, -front.result.page_result.angle);
}

TEST(DetectPage, ASideThatCropsIntoTheSheetBorrowsTheOthersEdge) {
  // A dark picture runs off the back's left edge, so that only a part of that edge shows there.
  cv::Mat partial = scan({160, 100, 440, 600});
  partial(cv::Rect(160, 250, 100, 450)) = cv::Scalar::all(20);
  for (const bool reconcile : {false, true}) {
    Job front(scan());
    Job back(partial);
    // The front's setting is enough to turn reconciling on. Its page, 100 to 600, mirrors onto
    // itself in 700 columns, so the back's left edge moves from 160 to about 100 and the width
    // from 440 to 500.
    front.settings.reconcile_crop = reconcile;
    ASSERT_OK(detect_page(std::array{front.request(), back.request()}));
    EXPECT_NEAR(back.result.page_result.rot_width, reconcile ? 500 : 440, 6);
    EXPECT_NEAR(front.result.page_result.rot_width, 500, 6);
  }
}

}  // namespace
}  // namespace eqpx
