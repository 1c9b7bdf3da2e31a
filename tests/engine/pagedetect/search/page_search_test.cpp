/*
 * Runs the complete page search on rendered scans, photographs and noise, and compares the outline
 * it finds with the corners the scene was drawn with. The Search helper does everything in its
 * constructor: it samples the background, allocates the edge arrays, calls the search and keeps
 * status, outline and result for the test to read. The scenes add one difficulty at a time, such
 * as a bright stripe, a side outside the frame or a cut-off corner, and the last test only asks
 * that the search ends without an error.
 */
#include "engine/pagedetect/search/page_search.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "numeric/distance.h"
#include "tests/engine/pagedetect/default_settings.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

using namespace test_support;

const cv::Size kFrame = {1000, 750};
// Corners go top-left, top-right, bottom-left, bottom-right, not round the outline. The error
// measure below relies on the same order.
const Corners kCornersInFrame = {{{200, 150}, {800, 175}, {165, 625}, {840, 600}}};

Scene photographed_page(const Corners& corners = kCornersInFrame) {
  return photograph(render_prose_page({600, 450}, {}, 235), kFrame, corners);
}

page_detect_settings_type phone_settings() { return init_preview_page_detect_settings(2, 24); }

struct Search {
  Status status;
  PageOutline outline;
  page_detect_result_type result;

  Search(ImageView image, const page_detect_settings_type& settings) {
    PageBackground background = {sample_corner_background_stats(image, {}, Side::kLeft), {}};
    // The edge arrays must have the size of the image before the search fills them.
    outline.edges = allocate_edges(image.width(), image.height());
    // The status is kept, not asserted, so that a test can expect a rejection. Check it before
    // trusting the outline.
    status = find_page_tetragon(image, settings, background, {}, outline, result);
  }

  // Takes the largest distance in pixels over the four corners, so one stray corner is not
  // averaged away.
  double corner_error(const Corners& truth) const {
    double error = 0;
    for (int i = 0; i < 4; ++i) {
      error =
          std::max(error, length_of(outline.lms.tetragon.*kCorners[i], {truth[i].x, truth[i].y}));
    }
    return error;
  }
};

TEST(PageSearch, FindsATurnedScanWithAndWithoutShadowRemoval) {
  const Scene scene = lay_on_desk(render_prose_page({700, 900}, {}, 235), 3, 60, {.level = 10});
  const Image image = to_image(to_gray(scene.image), 200);
  page_detect_settings_type settings = default_settings(image);
  for (bool shadows : {false, true}) {
    settings.remove_shadows = shadows;
    // The general switch and the four switches per side change together, and the same angle and
    // size must come out either way.
    settings.remove_shadows_at = {shadows, shadows, shadows, shadows};
    const Search search(image, settings);
    ASSERT_TRUE(search.outline.fit.found);
    EXPECT_NEAR(search.result.page_result.angle, 3, 0.1);
    EXPECT_NEAR(search.result.page_result.rot_width, 700, 8);
    EXPECT_NEAR(search.result.page_result.rot_height, 900, 8);
    EXPECT_FALSE(search.result.rect_dev_attempted);
  }
}

TEST(PageSearch, APrecropRegionHidesWhatLiesOutsideIt) {
  Scene scene = photographed_page();
  // The stripe has the brightness of the paper and lies left of the page, whose leftmost corner is
  // at x = 165. Without a region the search takes it for part of the page.
  scene.image.colRange(50, 80) = cv::Scalar::all(235);
  const Image image = to_image(scene.image, 100);
  page_detect_settings_type settings = phone_settings();
  EXPECT_GT(Search(image, settings).corner_error(scene.corners), 50);

  // The given box leaves 10 pixels around the outermost corners. Widened by 35 it starts at x =
  // 120, still to the right of the stripe, which ends at 79.
  const Rect given = {155, 140, 850, 635};
  const Rect widened = given.widened(35, 35);
  settings.use_precrop_roi = true;
  settings.precrop_roi = {corners_of(given), corners_of(widened), corners_of(given), widened};
  EXPECT_LT(Search(image, settings).corner_error(scene.corners), 4);
}

TEST(PageSearch, MakesUpASideOutsideTheFrameUnlessToldToReject) {
  // Both bottom corners lie at y = 900, below the last row of the frame, 749.
  const Scene scene = photographed_page({{{200, 150}, {800, 175}, {165, 900}, {840, 900}}});
  const Image image = to_image(scene.image, 100);
  page_detect_settings_type settings = phone_settings();
  const Search search(image, settings);
  ASSERT_OK(search.status);
  // The order is left, right, top, bottom: the bottom side alone was not fitted. It is placed at
  // 714, which is 35 above the last row.
  EXPECT_EQ(search.outline.edges.fitted, (PerSide<bool>{true, true, true, false}));
  EXPECT_NEAR(search.outline.lms.tetragon.bottom_left.y, 714, 4);
  EXPECT_NEAR(search.outline.lms.tetragon.top_right.x, 800, 4);

  settings.abort_if_page_reject = true;
  EXPECT_EQ(Search(image, settings).status, Status::kPageRejected);
}

TEST(PageSearch, KeepsTheCornersOfAPageThatIsTurnedFurther) {
  const Scene scene = lay_on_desk(blank_page({600, 800}, 235), 5, 40, {.level = 10});
  // Cutting 60 columns off the left takes the bottom-left corner out of the picture.
  const Image image = to_image(scene.image.colRange(60, scene.image.cols), 200);
  page_detect_settings_type settings = default_settings(image);
  settings.auto_deskew_content = settings.preserve_page_corners_black = true;
  // The points are taken by value because the Search object is a temporary that ends with this
  // statement.
  const Vector<edge_point> kept = Search(image, settings).outline.edges.extra_edges;

  // The bottom-left corner is cut off, and the two points at which the page leaves stand for it.
  ASSERT_EQ(kept.size(), 5u);
  // They take places 2 and 3, between the top corners and the bottom-right one, and both lie on
  // the image's left border.
  EXPECT_TRUE(kept[2].x == 0 && kept[3].x == 0);
}

TEST(PageSearch, EndsOnAnyImageWithAnySteps) {
  for (cv::Size size : {cv::Size{24, 24}, {41, 300}, {300, 30}, {150, 150}}) {
    for (int dpi : {1, 3000}) {
      for (int mode = 0; mode < 8; ++mode) {
        const Image noise = random_image({size.width, size.height, 24, 3, dpi, dpi});
        const Image black = make_image(noise.format().as_gray(), 0);
        page_detect_settings_type settings = phone_settings();
        // The three bits of mode run through all eight combinations of these switches.
        settings.local_bkg_search = mode & 1;
        settings.double_bkg_check = mode & 2;
        settings.do_rectangularization_detection = mode & 4;
        // A loop that advanced by this step unchanged would never end, so reaching the checks
        // below is part of the test.
        settings.step_bkg_check = 0;
        settings.step_white_bkg = settings.step_black_bkg = 12;  // 4 cannot be halved down to 3.
        // An image without a page is no error: the status is still OK.
        EXPECT_OK(Search(black, settings).status);
        EXPECT_OK(Search(noise, settings).status);
      }
    }
  }
}

}  // namespace
}  // namespace eqpx
