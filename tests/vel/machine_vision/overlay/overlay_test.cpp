/*
 * Checks what the overlay code paints by reading single pixels of small black images. Pixels are
 * addressed as (row, column) while corners are (x, y), and colours are in BGR order.
 */
#include "tests/vel/machine_vision/fixtures.h"
#include "vel/machine_vision/overlay/detection_visualizer.h"
#include "vel/machine_vision/overlay/visual_effects.h"
#include "vel/machine_vision/overlay/zoom_effect.h"

namespace tavex::vel::machine_vision {
namespace {

const cv::Vec3b kBlack{0, 0, 0};
const cv::Scalar kWhite = cv::Scalar::all(255);

TEST(VisualEffects, TintsOnlyThePolygonEvenWhereItLeavesTheImage) {
  cv::Mat3b image(100, 100, kBlack);
  // The triangle's long side is x + y = 60, so pixel (10, 10) is tinted to half of the colour and
  // (50, 50) stays black. The next polygon lies wholly outside the image and must paint nothing.
  VisualEffects::highlightArea(image, {{-20, -20}, {80, -20}, {-20, 80}}, {200, 0, 100}, 0.5);
  VisualEffects::highlightArea(image, boxCorners(150, 150, 200, 200), kWhite, 1);
  EXPECT_EQ(image(10, 10), cv::Vec3b(100, 0, 50));
  EXPECT_EQ(image(50, 50), kBlack);
}

TEST(VisualEffects, DashesCrawlWithThePhaseAndNeverLeaveTheOutline) {
  const Points corners = boxCorners(100, 100, 300, 300);
  for (const double phase : {0.0, 0.5, -0.5}) {
    cv::Mat3b image(400, 400, kBlack);
    VisualEffects::highlightRectangle(image, corners, kWhite, 1, true, phase);
    // On the top side, 25 pixels from the corner is in a dash and 35 is in a gap. Half a phase in
    // either direction swaps them.
    EXPECT_EQ(image(100, 125) != kBlack, phase == 0);
    EXPECT_EQ(image(100, 135) != kBlack, phase != 0);
    EXPECT_EQ(cv::sum(image(cv::Rect(0, 0, 95, 95)))[0], 0);
  }
  // A side of only 7 pixels still gets paint.
  cv::Mat3b narrow(10, 10, kBlack);
  VisualEffects::highlightRectangle(narrow, boxCorners(1, 1, 8, 8), kWhite, 1, true, 0);
  EXPECT_NE(narrow(1, 4), kBlack);
}

TEST(DetectionVisualizer, PaintsEachPartInItsColour) {
  DetectedDocument document;
  document.m_Boundary.m_Corners = {{30, 30}};
  // This corner is far to the right of the 200 pixel wide image, yet blue must still show near the
  // image's right edge.
  document.m_ReferenceFeature.m_ProjectedCorners = {{900, 30}};
  document.m_ReferenceFeature.m_TextLineCorners = {{{30, 150}}};
  document.m_ReferenceFeature.m_Region = {100, 100, 80, 40};
  cv::Mat3b image(200, 200, kBlack);
  DetectionVisualizer::adornBoundary(image, document);
  DetectionVisualizer::adornReferenceFeature(image, document);
  EXPECT_EQ(image(30, 30), cv::Vec3b(0, 0, 255));
  EXPECT_EQ(image(30, 195), cv::Vec3b(255, 0, 0));
  EXPECT_EQ(image(150, 30), cv::Vec3b(255, 255, 0));
  EXPECT_EQ(image(140, 140), cv::Vec3b(255, 255, 0));
}

TEST(ZoomEffect, GrowsTheDocumentOverAFadedFrame) {
  const cv::Vec3b paper{10, 200, 30};
  cv::Mat3b source(100, 200, kBlack);
  source(cv::Rect(50, 25, 100, 50)) = paper;
  ZoomEffect zoom;
  zoom.initialize(source, boxCorners(50, 25, 150, 75));
  // Both copies share the source's pixels. apply must therefore put its result in a new buffer, or
  // the second call and the check on the source would see the first one's output.
  cv::Mat start = source, end = source;
  zoom.apply(start, 0);
  zoom.apply(end, 1);
  EXPECT_EQ(start.at<cv::Vec3b>(50, 100), paper);
  // Black faded to 76.5 means that 0.3 of the frame is left over white.
  EXPECT_NEAR(start.at<cv::Vec3b>(5, 5)[0], 76.5, 0.5);
  EXPECT_EQ(end.at<cv::Vec3b>(5, 5), paper);
  EXPECT_EQ(source(5, 5), kBlack);
}

}  // namespace
}  // namespace tavex::vel::machine_vision
