/*
 * Writes detection results as text and answers questions about their edge flags. The write methods
 * nest: a tracked document puts its own counters first and then writes the detection, which in
 * turn writes the reference feature and the boundary. Enumerators get their names from tables, and
 * a value without a name is null to callers of nameOf() but "<error>" in the text.
 */
#include "vel/machine_vision/detectors/detected_document.h"

#include <algorithm>
#include <ostream>
#include <span>

#include "jnx/utilities/io.h"

namespace tavex::vel::machine_vision {
namespace {

using jnx::utilities::Io;

// An enumerator's value is its index here, so both tables must keep the order of their
// enumerations: WHOLE_OBJECT is 2 and finds the third name.
constexpr const char* kBoundaryTypeNames[] = {"NOT_FOUND", "PARTIAL_OBJECT", "WHOLE_OBJECT"};
constexpr const char* kFeatureTypeNames[] = {"NOT_FOUND",      "UNKNOWN",  "PERSONAL_CHECK",
                                             "BUSINESS_CHECK", "PASSPORT", "TBD_OTHER_TYPES"};

// The enumerations have a fixed underlying type and can hold any int32_t, so both ends are
// checked. Index 3 in a table of three names gives null.
const char* nameAt(std::span<const char* const> names, int32_t index) {
  return index >= 0 && index < std::ssize(names) ? names[index] : nullptr;
}

// A null character pointer must not be written to a stream.
const char* orError(const char* name) { return name != nullptr ? name : "<error>"; }

const char* yesOrNo(bool flag) { return flag ? "Yes" : "No"; }

template <class Point>
void writePointLine(std::ostream& out, const std::vector<Point>& points) {
  for (const Point& point : points) out << "\t[" << point.x << ", " << point.y << ']';
  out << '\n';
}

}  // namespace

const char* nameOf(DetectedDocumentBoundary::DetectedBoundaryType type) {
  return nameAt(kBoundaryTypeNames, type);
}

const char* nameOf(DetectedReferenceFeature::DetectedFeatureType type) {
  return nameAt(kFeatureTypeNames, type);
}

// An empty list contains no false flag either, so without the first test a boundary that has no
// flags would count as confident.
bool DetectedDocumentBoundary::AreAllEdgesConfident() const {
  return !m_IsEdgeConfident.empty() &&
         std::count(m_IsEdgeConfident.begin(), m_IsEdgeConfident.end(), false) == 0;
}

// `corner` indexes the order unchecked and must be below 4, while the position is checked because
// the flags may be missing. With kLeftRightTopBottom, corner 1 ends the top edge and reads the
// third flag.
bool DetectedDocumentBoundary::isEdgeBeforeCornerConfident(size_t corner) const {
  const size_t position = m_FlagOrder[corner];
  return position < m_IsEdgeConfident.size() && m_IsEdgeConfident[position];
}

void DetectedDocumentBoundary::write(std::ostream& out) const {
  out << "BOUNDARY:\n---------\n"
      << "Type = " << orError(nameOf(m_BoundaryType)) << "\n\n"
      << "Corners (" << m_Corners.size() << ")\n";
  writePointLine(out, m_Corners);
  out << "\nIsEdgeConfident (" << m_IsEdgeConfident.size() << ")\n";
  for (const bool flag : m_IsEdgeConfident) out << '\t' << yesOrNo(flag);
  out << "\n\nAllEdgesConfident = " << yesOrNo(AreAllEdgesConfident()) << '\n';
}

// The defaulted comparison of DetectedDocument uses this one, so documents that differ only in
// their text-line corners are equal too.
bool DetectedReferenceFeature::operator==(const DetectedReferenceFeature& other) const {
  return m_FeatureType == other.m_FeatureType && m_Direction == other.m_Direction &&
         m_DPI == other.m_DPI && m_Region == other.m_Region && m_Values == other.m_Values &&
         m_ProjectedCorners == other.m_ProjectedCorners;
}

void DetectedReferenceFeature::write(std::ostream& out) const {
  out << "REFERENCE FEATURE:\n------------------\n"
      << "Type = " << orError(nameOf(m_FeatureType)) << '\n'
      << "Direction = " << m_Direction << '\n'
      << "DPI = " << m_DPI << "\n\n"
      << "Region\n\t[" << m_Region.width << " x " << m_Region.height << " from (" << m_Region.x
      << ", " << m_Region.y << ")]\n\n"
      << "Corner Sets (" << m_TextLineCorners.size() << ")\n";
  for (const auto& corners : m_TextLineCorners) writePointLine(out, corners);
  out << "\nValues (" << m_Values.size() << ")\n";
  for (const std::wstring& value : m_Values) out << '\t' << Io::toUTF8(value) << '\n';
  out << "\nProjected Corners (" << m_ProjectedCorners.size() << ")\n";
  writePointLine(out, m_ProjectedCorners);
}

void DetectedDocument::write(std::ostream& out) const {
  out << "Detector = " << Io::toUTF8(m_DetectorName) << '\n'
      << "Category = " << Io::toUTF8(m_Category) << '\n'
      << "IsInternalContrastLow = " << yesOrNo(m_IsInternalContrastLow) << "\n\n";
  m_ReferenceFeature.write(out);
  out << '\n';
  m_Boundary.write(out);
}

// Not virtual: through a reference to DetectedDocument, the same object is written without these
// lines. The qualified call below keeps the method from calling itself.
void TrackedDocument::write(std::ostream& out) const {
  out << "DOCUMENT:\n---------\n"
      << "IsActive = " << yesOrNo(m_IsActive) << '\n'
      << "IsComplete = " << yesOrNo(m_IsComplete) << "\n\n"
      << "ConsecutiveFramesStable = " << m_ConsecutiveFramesStable << '\n'
      << "ConsecutiveFramesClassified = " << m_ConsecutiveFramesClassified << '\n'
      << "ConsecutiveFramesUnclassified = " << m_ConsecutiveFramesUnclassified << "\n\n";
  DetectedDocument::write(out);
}

}  // namespace tavex::vel::machine_vision
