/*
 * Checks edge finding on bitonal scans with a white or a black background, and the choice of scan
 * step. Each case draws a grey scene, converts it at 200 dpi and reads the edge points or the
 * resulting page size.
 */
#include "engine/pagedetect/bitonal/bitonal_page.h"

#include "engine/pagedetect/edges/edge_points.h"

#include "engine/pagedetect/frame/pixel_settings.h"
#include "tests/engine/pagedetect/default_settings.h"

namespace eqpx {
namespace {

// Edge storage is sized from the image, so it is allocated once the image exists and before the
// search writes into the outline.
struct Scan {
  explicit Scan(const cv::Mat& gray) : image(test_support::to_bitonal(gray, 200)) {
    outline.edges = allocate_edges(image.width(), image.height());
  }

  void find(bool white_background) {
    const page_detect_settings_type settings =
        pagedetect::in_pixels(default_settings(image), image);
    find_page_edges(image, white_background, settings, outline, result);
  }

  Image image;
  PageOutline outline;
  page_result_type result;
};

TEST(BitonalPage, ABlankScanIsNoPageAndIsCroppedWhole) {
  Scan scan(cv::Mat(300, 400, CV_8UC1, 255));
  scan.find(true);
  EXPECT_FALSE(scan.outline.fit.found);
  EXPECT_EQ(scan.result.max_index, -1);
  EXPECT_EQ(scan.result.rot_width, 400);
  EXPECT_EQ(scan.result.rot_height, 300);
}

TEST(BitonalPage, APageThatReachesTheBorderZoneReachesTheLastPixelBeforeIt) {
  // Black background: the page begins with a run at column 2, but column 0 is lit too.
  cv::Mat gray(300, 400, CV_8UC1, cv::Scalar(0));
  gray(cv::Rect(2, 40, 299, 221)) = 255;
  gray.col(0) = 255;
  Scan scan(gray);
  scan.find(false);
  const Vector<edge_point>& left = scan.outline.edges.points.left;
  // An empty list would let the loop pass without checking a point. The expected column is 1, not
  // the run's start at 2, because of the lit column 0.
  ASSERT_FALSE(left.empty());
  for (const edge_point& point : left) EXPECT_EQ(point.x, 1);
}

TEST(BitonalPage, EdgesTooCloseToSpanAPageGiveOnePoint) {
  // Bounds of the bar's range are 80 and 112, to which its right edge lies nearer.
  for (const int apart : {23, 24}) {
    cv::Mat gray(300, 400, CV_8UC1, 255);
    // The outermost black columns are 100 and 100 + apart. At 23 just one edge is kept: the right
    // one at 123 is 11 from its bound of 112, the left one 20 from 80.
    gray(cv::Rect(100, 40, apart + 1, 221)) = 0;
    Scan scan(gray);
    scan.find(true);
    const PerSide<Vector<edge_point>>& points = scan.outline.edges.points;
    EXPECT_EQ(points.left.empty(), apart < 24) << apart;
    EXPECT_FALSE(points.right.empty()) << apart;
  }
}

TEST(BitonalPage, SmallImagesAreScannedMoreDensely) {
  const page_detect_settings_type settings = default_settings(make_image({8, 8, 1, 1, 200, 200}));
  const struct {
    int perimeter;
    bool white;
    int step;
  } cases[] = {{2999, true, 1}, {3000, true, 2},  {4499, true, 2},
               {4500, true, 4}, {2999, false, 4}, {4500, false, 16}};
  // The step changes at sums of 3000 and 4500, and black backgrounds use four times the white
  // step. Halving with the remainder keeps odd sums exact: 2999 is passed as 1499 and 1500.
  for (const auto& c : cases) {
    EXPECT_EQ(
        choose_scan_density(c.white, c.perimeter / 2, c.perimeter - c.perimeter / 2, settings).step,
        c.step)
        << c.perimeter << (c.white ? " white" : " black");
  }
}

}  // namespace
}  // namespace eqpx
