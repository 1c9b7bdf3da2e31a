// What a detector reports of one document in one frame: its outline, and a printed feature by which
// it was recognised. Positions are pixels of the frame, x to the right and y down.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <opencv2/core/types.hpp>
#include <string>
#include <vector>

namespace tavex::vel::machine_vision {

struct DetectedDocumentBoundary {
  enum DetectedBoundaryType : int32_t { NOT_FOUND, PARTIAL_OBJECT, WHOLE_OBJECT };

  // Detectors list their edge flags in different orders. Entry i of a FlagOrder is the position of
  // the flag of the edge that ends at corner i: of the left, top, right and bottom edge, when the
  // corners run clockwise from the top left.
  using FlagOrder = std::array<uint8_t, 4>;
  static constexpr FlagOrder kLeftTopRightBottom = {0, 1, 2, 3};
  static constexpr FlagOrder kLeftRightTopBottom = {0, 2, 1, 3};

  DetectedBoundaryType m_BoundaryType = NOT_FOUND;
  std::vector<cv::Point2f> m_Corners;   // Consecutive corners are joined by an edge.
  std::vector<bool> m_IsEdgeConfident;  // In the detector's order, as Java sees them.
  FlagOrder m_FlagOrder = kLeftTopRightBottom;

  // False without flags.
  bool AreAllEdgesConfident() const;
  // The flag of the edge that ends at `corner` (0 to 3); false if there is none.
  bool isEdgeBeforeCornerConfident(size_t corner) const;

  bool operator==(const DetectedDocumentBoundary&) const = default;
  void write(std::ostream& out) const;
};

// A machine-readable zone or a cheque's code line.
struct DetectedReferenceFeature {
  enum DetectedFeatureType : int32_t {
    NOT_FOUND,
    UNKNOWN,
    PERSONAL_CHECK,
    BUSINESS_CHECK,
    PASSPORT,
    TBD_OTHER_TYPES,
  };

  DetectedFeatureType m_FeatureType = NOT_FOUND;
  int m_Direction = -1;  // The detector's orientation code, or -1.
  int m_DPI = 0;
  cv::Rect m_Region;
  std::vector<std::vector<cv::Point2d>> m_TextLineCorners;
  std::vector<std::wstring> m_Values;
  std::vector<cv::Point2f> m_ProjectedCorners;  // Where the feature expects the document's corners.

  // Whether the feature tells the kind of document.
  bool isClassified() const {
    return m_FeatureType == PERSONAL_CHECK || m_FeatureType == BUSINESS_CHECK ||
           m_FeatureType == PASSPORT;
  }

  // Leaves the text-line corners out.
  bool operator==(const DetectedReferenceFeature& other) const;
  void write(std::ostream& out) const;
};

struct DetectedDocument {
  std::wstring m_DetectorName;
  std::wstring m_Category;
  DetectedDocumentBoundary m_Boundary;
  DetectedReferenceFeature m_ReferenceFeature;
  bool m_IsInternalContrastLow = false;

  bool operator==(const DetectedDocument&) const = default;
  // A plain-text dump for debugging.
  void write(std::ostream& out) const;
};

// A detection in the tracker's history, with what the frames before it say of its steadiness.
struct TrackedDocument : DetectedDocument {
  TrackedDocument() = default;
  explicit TrackedDocument(const DetectedDocument& detection) : DetectedDocument(detection) {}

  bool m_IsActive = false;    // The frame shows an outline.
  bool m_IsComplete = false;  // The outline is whole, and new or steady.
  int m_ConsecutiveFramesStable = 0;
  int m_ConsecutiveFramesClassified = 0;
  int m_ConsecutiveFramesUnclassified = 0;  // The tracker leaves it at 0.

  bool operator==(const TrackedDocument&) const = default;
  void write(std::ostream& out) const;
};

// An enumerator's name, which is also Java's; null for a value outside the enumeration.
const char* nameOf(DetectedDocumentBoundary::DetectedBoundaryType type);
const char* nameOf(DetectedReferenceFeature::DetectedFeatureType type);

}  // namespace tavex::vel::machine_vision
