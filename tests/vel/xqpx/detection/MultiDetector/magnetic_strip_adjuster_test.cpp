/*
 * Tests the repair of a card outline that stopped at the magnetic stripe. A drawn card back serves
 * as the image, and a made-up detector result supplies an outline that is too short. The adjuster
 * first judges the result by detector name, number of corners and proportions, then looks in the
 * image for the real edge. It changes the document in place when it succeeds; the refusals tested
 * here leave the corners untouched.
 */
#include "vel/xqpx/detection/MultiDetector/magnetic_strip_adjuster.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detection::detail {
namespace {

// The card lies centred across the 1400 wide image: 194 + 1012 + 194. The stripe covers rows 528
// to 673, and 65 light rows follow before the card ends at 738.
const cv::Rect kCard(194, 100, 1012, 638);
constexpr int kStripeTop = 428, kStripeBottom = 573;  // below the card's top

// The back of a card on a grey table: light, with its dark magnetic stripe.
QpxImage cardBack() {
  QpxImage image(1400, 1200, 3);
  cv::Mat& pixels = image.detail().mat;
  pixels.setTo(cv::Scalar(90, 95, 100));
  pixels(kCard).setTo(cv::Scalar(235, 238, 240));
  pixels(cv::Rect(kCard.x, kCard.y + kStripeTop, kCard.width, kStripeBottom - kStripeTop))
      .setTo(cv::Scalar(30, 30, 35));
  return image;
}

// The outline starts at the card's own top-left corner, so only its far sides can be off.
Document pageResult(float width, float height, const std::wstring& name = L"MRFDetector") {
  const cv::Point2f origin(kCard.x, kCard.y);
  std::vector<cv::Point2f> corners = {origin, origin + cv::Point2f(width, 0),
                                      origin + cv::Point2f(width, height),
                                      origin + cv::Point2f(0, height)};
  return Document(name, DocumentBoundary(std::move(corners), std::vector(4, 0.8f)), {}, 0.8f);
}

TEST(MagneticStripAdjuster, FindsTheCardsEdgeBeyondTheStripe) {
  Document cut = pageResult(1012, kStripeTop);
  ASSERT_TRUE(MagneticStripAdjuster().adjustDocument(cut, cardBack()));
  const auto& c = cut.boundary.corners;
  // The upper left corner must stay exactly where it was, while the lower side moves from 428 to
  // about 638 below the top.
  EXPECT_EQ(c[0], cv::Point2f(kCard.x, kCard.y));
  EXPECT_NEAR(c[2].y - c[1].y, 638, 10);
  EXPECT_NEAR(c[3].y - c[0].y, 638, 10);
  EXPECT_NEAR(c[2].x, kCard.x + kCard.width, 10);
}

TEST(MagneticStripAdjuster, LeavesOtherShapesAndDetectorsAlone) {
  // 800 x 500 is 1.6 times as wide as high and 800 x 320 is 2.5 times; both are refused, while 800
  // x 400, at 2.0, qualifies below. The third has the proportions of the repaired case and fails
  // only by its detector name.
  for (const Document& result :
       {pageResult(800, 500), pageResult(800, 320), pageResult(1012, kStripeTop, L"MrzDetector")}) {
    Document copy = result;
    EXPECT_FALSE(MagneticStripAdjuster().adjustDocument(copy, cardBack()));
    EXPECT_EQ(copy.boundary.corners, result.boundary.corners);
  }
  MagneticStripAdjuster adjuster;
  EXPECT_TRUE(adjuster.isNeedsAdjustment(pageResult(800, 400)));
  Document three = pageResult(800, 400);
  three.boundary.corners.pop_back();
  EXPECT_FALSE(adjuster.isNeedsAdjustment(three));
}

TEST(MagneticStripAdjuster, GivesUpWhereCornersMeetOnTheReducedGrid) {
  // A step of 9 pixels puts the left side's two corners on one grid point.
  QpxImage wide(4000, 200, 3);
  wide.detail().mat.setTo(cv::Scalar::all(128));
  Document tiny(
      L"MRFDetector",
      DocumentBoundary({{100, 99}, {111, 99}, {111, 104}, {100, 104}}, std::vector(4, 0.8f)), {},
      0.8f);
  const Document before = tiny;
  EXPECT_FALSE(MagneticStripAdjuster().adjustDocument(tiny, wide));
  EXPECT_EQ(tiny.boundary.corners, before.boundary.corners);
}

TEST(MagneticStripAdjuster, NeedsContrastBeyondTheEdge) {
  QpxImage flat(1400, 1200, 3);
  flat.detail().mat.setTo(cv::Scalar(128, 128, 128));
  // This is the outline that is repaired on the drawn card, so the uniform image alone makes the
  // difference.
  Document cut = pageResult(1012, kStripeTop);
  EXPECT_FALSE(MagneticStripAdjuster().adjustDocument(cut, flat));
  EXPECT_EQ(cut.boundary.corners, pageResult(1012, kStripeTop).boundary.corners);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
