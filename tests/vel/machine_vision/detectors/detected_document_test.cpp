/*
 * Pins the exact text that a tracked document writes, with some fields set and the rest at their
 * defaults, so that a changed label, blank line or default shows as a difference.
 */
#include <sstream>

#include "tests/vel/machine_vision/fixtures.h"

namespace tavex::vel::machine_vision {
namespace {

TEST(TrackedDocument, WritesItsDump) {
  // The lists are shorter than four on purpose: one corner and two flags show that each count in
  // brackets follows its list. The feature type 9 comes out as <error>, and the region {1, 2, 3,
  // 4} as 3 x 4 from (1, 2).
  TrackedDocument document(
      {.m_DetectorName = L"D\u00e9",
       .m_Boundary = {DetectedDocumentBoundary::PARTIAL_OBJECT, {{1.5f, 2}}, {true, false}},
       .m_ReferenceFeature = {.m_FeatureType = DetectedReferenceFeature::DetectedFeatureType{9},
                              .m_Region = {1, 2, 3, 4},
                              .m_TextLineCorners = {{{5, 6}, {7, 8}}},
                              .m_Values = {L"P<"}}});
  document.m_IsActive = true;
  std::ostringstream text;
  document.write(text);
  EXPECT_EQ(text.str(),
            "DOCUMENT:\n---------\nIsActive = Yes\nIsComplete = No\n\n"
            "ConsecutiveFramesStable = 0\nConsecutiveFramesClassified = 0\n"
            "ConsecutiveFramesUnclassified = 0\n\n"
            "Detector = D\u00e9\nCategory = \nIsInternalContrastLow = No\n\n"
            "REFERENCE FEATURE:\n------------------\nType = <error>\nDirection = -1\nDPI = 0\n\n"
            "Region\n\t[3 x 4 from (1, 2)]\n\nCorner Sets (1)\n\t[5, 6]\t[7, 8]\n\n"
            "Values (1)\n\tP<\n\nProjected Corners (0)\n\n\n"
            "BOUNDARY:\n---------\nType = PARTIAL_OBJECT\n\nCorners (1)\n\t[1.5, 2]\n\n"
            "IsEdgeConfident (2)\n\tYes\tNo\n\nAllEdgesConfident = No\n");
}

}  // namespace
}  // namespace tavex::vel::machine_vision
