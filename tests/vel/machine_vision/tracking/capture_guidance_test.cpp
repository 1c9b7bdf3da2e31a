/*
 * Checks the advice given to someone holding the camera, derived from a tracked document's corners
 * and a target rectangle. A CaptureGuidance takes its corners from the document when it is built,
 * from the detected boundary, the projected reference feature or a mix of both, and every answer
 * is worked out from them. Advice is -1, 0 or 1, where 0 asks for no change.
 */
#include "vel/machine_vision/tracking/capture_guidance.h"

#include "tests/vel/machine_vision/fixtures.h"

namespace tavex::vel::machine_vision {
namespace {

using Boundary = DetectedDocumentBoundary;

// The detected corners coincide with the target, and the projected ones differ on every side, so a
// result shows which source each side came from.
const Points kFound = boxCorners(100, 100, 500, 300);
const Points kProjected = boxCorners(120, 110, 470, 290);
const cv::Rect kTarget(100, 100, 400, 200);

TrackedDocument documentOf(const Points& corners,
                           Boundary::DetectedBoundaryType type = Boundary::WHOLE_OBJECT) {
  return TrackedDocument({.m_Boundary = {type, corners}});
}

CaptureGuidance guidanceFor(const Points& corners,
                            Boundary::DetectedBoundaryType type = Boundary::WHOLE_OBJECT) {
  return {documentOf(corners, type), CaptureGuidance::DOCUMENT_BOUNDARY};
}

TEST(CaptureGuidance, AdvisesTowardTheTarget) {
  // Half the target's width is below 0.8 and gives zoom -1; 600 against 400 is above 1.2 and gives
  // 1, as does a document only partly seen. Movement has the sign of the document's offset from
  // the target's centre, with y growing downward. Without a boundary all advice is 0.
  const struct {
    CaptureGuidance guidance;
    double zoom, turn, horizontal, vertical;
    bool filled;
  } cases[] = {
      {guidanceFor(kFound), 0, 0, 0, 0, true},
      {guidanceFor(kFound, Boundary::PARTIAL_OBJECT), 1, 0, 0, 0, true},
      {guidanceFor(kFound, Boundary::NOT_FOUND), 0, 0, 0, 0, false},
      {guidanceFor(boxCorners(100, 200, 300, 300)), -1, 0, -1, 1, false},
      {guidanceFor(boxCorners(100, 0, 700, 300)), 1, 0, 1, -1, false},
      {guidanceFor(cornersOf({{300, 200}, {400, 200}, 4})), 0, -1, 0, 0, true},
      {guidanceFor(cornersOf({{300, 200}, {400, 200}, -30})), 0, 1, 0, 0, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    EXPECT_EQ(test.guidance.getZoomGuidance(kTarget, 0.8, 1.2), test.zoom);
    EXPECT_EQ(test.guidance.getTurnGuidance(3), test.turn);
    EXPECT_EQ(test.guidance.getHorizontalMovementGuidance(kTarget, 0.1), test.horizontal);
    EXPECT_EQ(test.guidance.getVerticalMovementGuidance(kTarget, 0.1), test.vertical);
    EXPECT_EQ(test.guidance.isTargetRectangleFilled(kTarget, 0.9, 1.2), test.filled);
    // An empty target gives no scale to compare with, so the advice is 0.
    EXPECT_EQ(test.guidance.getZoomGuidance({}, 0.8, 1.2), 0);
  }
}

TEST(CaptureGuidance, JudgesShapeAndPlace) {
  const CaptureGuidance guidance = guidanceFor(kFound);
  // The document's ratio is 400 / 200 = 2, which is 0.5 / 1.5, about 0.333, off the wanted 1.5:
  // inside 0.34 but outside 0.33. The last argument also admits the inverse ratio, 0.5.
  EXPECT_TRUE(guidance.isAspectRatioWithinLimits(1.5, 0.34, false));
  EXPECT_FALSE(guidance.isAspectRatioWithinLimits(1.5, 0.33, true));
  EXPECT_TRUE(guidance.isAspectRatioWithinLimits(0.5, 0.001, true));
  EXPECT_FALSE(guidance.isAspectRatioWithinLimits(0.5, 0.001, false));
  // The bottom edge spans 100 to 500 and covers 200 of the target's 400 columns. The next target,
  // 200 to 300, is overrun on both sides and refused.
  EXPECT_TRUE(guidance.isTargetRectangleBottomEdgeFilled({300, 0, 400, 9}, 0.45, 0.55));
  EXPECT_FALSE(guidance.isTargetRectangleBottomEdgeFilled({200, 0, 100, 9}, 0.5, 1));
  EXPECT_THAT(guidance.areEdgesInView({501, 301}), testing::Each(true));
  // An edge is in view only with both its ends. At a width of 499 the corners at x = 500 fall
  // outside, which leaves the left edge alone; a height of 299 leaves the top.
  EXPECT_THAT(guidance.areEdgesInView({499, 301}), testing::ElementsAre(0, 1, 0, 0, 0));
  EXPECT_THAT(guidance.areEdgesInView({501, 299}), testing::ElementsAre(0, 0, 0, 1, 0));
}

TEST(CaptureGuidance, BestRectangleTrustsTheConfidentEdgesInTheDetectorsOrder) {
  // The same flag position means a different edge in each order: right is third in the first order
  // and second in the other. A confident right edge replaces only its own side of the projection,
  // while a confident top brings the detected left and right along, leaving just the bottom at
  // 290. No flags means the projection throughout.
  const struct {
    std::vector<bool> flags;
    Boundary::FlagOrder order;
    Points expected;
  } cases[] = {
      {{1, 1, 1, 1}, Boundary::kLeftTopRightBottom, kFound},
      {{}, Boundary::kLeftTopRightBottom, kProjected},
      {{0, 0, 1, 0}, Boundary::kLeftTopRightBottom, boxCorners(120, 110, 500, 290)},
      {{0, 1, 0, 0}, Boundary::kLeftRightTopBottom, boxCorners(120, 110, 500, 290)},
      {{0, 0, 1, 0}, Boundary::kLeftRightTopBottom, boxCorners(100, 100, 500, 290)},
  };
  TrackedDocument document = documentOf(kFound);
  document.m_ReferenceFeature = {.m_FeatureType = DetectedReferenceFeature::PERSONAL_CHECK,
                                 .m_ProjectedCorners = kProjected};
  for (const auto& test : cases) {
    document.m_Boundary.m_IsEdgeConfident = test.flags;
    document.m_Boundary.m_FlagOrder = test.order;
    EXPECT_THAT(CaptureGuidance(document, CaptureGuidance::BEST_RECTANGLE).getCorners(),
                CornersNear(test.expected, 0.01));
  }
  // The reference feature is used as projected, whatever the flags say.
  EXPECT_THAT(CaptureGuidance(document, CaptureGuidance::REFERENCE_FEATURE).getCorners(),
              CornersNear(kProjected, 0.01));
}

}  // namespace
}  // namespace tavex::vel::machine_vision
