/*
 * Turns four lines into an ordered quadrilateral and scores it as a page boundary.
 * ComputeFourCorners has to run first: it stores the lines, their crossings, the ordered corners
 * and the side lengths that the scoring reads. ConfidenceValue then takes one of two routes,
 * measuring how much of the sides the line evidence covers or combining the weights of the four
 * lines. Both can reject a shape by its position, size or angles with a score of 0, and both leave
 * per-side results in edgeRatios and edgeSupports for the caller.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/quadrilateral.h"

#include <algorithm>
#include <cmath>

#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/quadrilateral_angles.h"
#include "vel/xqpx/detection/quadrilateral_geometry.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

float distance(cv::Point2f a, cv::Point2f b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// Signed distance of a point from a line.
float offset(const NormFormLine& line, cv::Point2f point) {
  return point.x * line.cosTheta + point.y * line.sinTheta - line.rho;
}

// Dot product of the vectors from-to1 and from2-to2. Its sign tells OverLappedLength on which side
// of an endpoint a point lies.
float dot(cv::Point2d from, cv::Point2d to1, cv::Point2d from2, cv::Point2d to2) {
  const cv::Point2f u(static_cast<float>(to1.x - from.x), static_cast<float>(to1.y - from.y));
  const cv::Point2f v(static_cast<float>(to2.x - from2.x), static_cast<float>(to2.y - from2.y));
  return u.x * v.x + u.y * v.y;
}

}  // namespace

// Four zero corners keep indexing valid before any lines are set.
Quadrilateral::Quadrilateral() : corners(4, cv::Point2f(0, 0)) {}

void Quadrilateral::ComputeFourCorners(const NormFormLine& l0, const NormFormLine& l1,
                                       const NormFormLine& l2, const NormFormLine& l3) {
  lines = {l0, l1, l2, l3};
  for (int i = 0; i < 4; ++i) crossings[i] = lines[i].Intersect(lines[(i + 1) % 4]);
  // Ordering breaks the match between corner k and crossing k, so the crossings are kept in line
  // order and sideLines() finds the match again.
  corners = AlignedCorners();
  for (int i = 0; i < 4; ++i) sideLengths[i] = distance(corners[i], corners[(i + 1) % 4]);
  meanWidth = (sideLengths[0] + sideLengths[2]) * 0.5f;
  meanHeight = (sideLengths[3] + sideLengths[1]) * 0.5f;
}

std::vector<cv::Point2f> Quadrilateral::AlignedCorners() const {
  std::vector<cv::Point2f> aligned(crossings.begin(), crossings.end());
  orderPoints(aligned);
  return aligned;
}

float Quadrilateral::AspectRatio() const {
  return std::min(meanWidth, meanHeight) / std::max(meanWidth, meanHeight);
}

double Quadrilateral::Area() const { return quadrilateralArea(corners); }

// The flags apply to one route each: weightsOnly matters with line weights, useAngle and
// useProfiles without them.
float Quadrilateral::ConfidenceValue(bool useAngle, int width, int height, bool useLineWeights,
                                     bool scanner, bool weightsOnly, bool useProfiles) {
  return useLineWeights ? ConfidenceValueH(false, width, height, scanner, weightsOnly)
                        : ConfidenceValueN(useAngle, width, height, scanner, useProfiles);
}

float Quadrilateral::ConfidenceValueN(bool useAngle, int width, int height, bool scanner,
                                      bool useProfiles) {
  // The edge check comes first and fills the per-side results, so they are present even when a
  // later check rejects the shape.
  if (!checkEdgeConfidence(useProfiles) || !checkBoundary(width, height) ||
      !checkRatios(width * height)) {
    return 0;
  }
  float sum = 0;
  for (const float support : edgeSupports) sum += support;
  double deviation = 0;
  if (!checkAngles(scanner, deviation)) return 0;
  if (!useAngle) return sum;
  // Scales the support by how square the corners are. Angles of 88, 92, 91 and 89 degrees deviate
  // by 6 in total, giving a factor of 1 - 6/45, about 0.87. Four corners within tolerance can
  // still add up to more than 45, and the cap then makes the factor 0 instead of negative.
  return static_cast<float>((1 - std::min(MAXACCUANGLEDIV, deviation) / MAXACCUANGLEDIV) * sum);
}

float Quadrilateral::ConfidenceValueH(bool /*unused*/, int width, int height, bool scanner,
                                      bool weightsOnly) {
  // With weightsOnly the geometric checks are skipped. Otherwise a rejection returns before the
  // per-side results are touched, leaving those of an earlier scoring in place.
  if (!weightsOnly) {
    double deviation = 0;
    if (!checkBoundary(width, height) || !checkRatios(width * height) ||
        !checkAngles(scanner, deviation)) {
      return 0;
    }
  }
  const std::array<int, 4> sides = sideLines();
  float strongest = lines[0].weight;
  for (const NormFormLine& line : lines) strongest = std::max(strongest, line.weight);
  // The floor keeps the division defined when all weights are 0; the ratios are then 0. Weights 4,
  // 8, 6 and 2 give 0.5, 1, 0.75 and 0.25, stored by side and not by line index.
  const auto divisor = static_cast<float>(strongest + DOUBLEFLOOR);
  edgeRatios.assign(4, 0);
  edgeSupports.assign(4, 0);
  for (int side = 0; side < 4; ++side) {
    edgeSupports[side] = lines[sides[side]].weight;
    edgeRatios[side] = lines[sides[side]].weight / divisor;
  }
  const float w0 = lines[0].weight;
  const float w1 = lines[1].weight;
  const float w2 = lines[2].weight;
  const float w3 = lines[3].weight;
  if (weightsOnly) return w0 + w2 + w1 + w3;
  return static_cast<float>(Area() * static_cast<double>((w1 + w3) * (w0 + w2)));
}

std::array<int, 4> Quadrilateral::sideLines() const {
  // Line i passes through crossings i - 1 and i.
  std::array<int, 4> crossingOf{};
  for (int k = 0; k < 4; ++k) {
    // Exact comparison works because the corners are the crossings in another order; changing a
    // corner's value would lose its line. A corner without a match gets index 4.
    const auto found = std::find(crossings.begin(), crossings.end(), corners[k]);
    crossingOf[k] = static_cast<int>(found - crossings.begin());
  }
  std::array<int, 4> sides{};
  for (int side = 0; side < 4; ++side) {
    const int a = crossingOf[side];
    const int b = crossingOf[(side + 1) % 4];
    if (a < 4 && b < 4 && (a + 1) % 4 == b) {
      sides[side] = b;
    } else if (a < 4 && b < 4 && (b + 1) % 4 == a) {
      sides[side] = a;
    } else {
      sides[side] = side;  // coinciding crossings name no line
    }
  }
  return sides;
}

bool Quadrilateral::checkEdgeConfidence(bool useProfiles) {
  const EdgeResult top = TopConfidenceValue(useProfiles);
  const EdgeResult right = RightConfidenceValue(useProfiles);
  const EdgeResult bottom = BottomConfidenceValue(useProfiles);
  const EdgeResult left = LeftConfidenceValue(useProfiles);
  edgeRatios = {top.second, right.second, bottom.second, left.second};
  edgeSupports = {top.first, right.first, bottom.first, left.first};
  // The weakest side decides, so ratios of 0.9, 0.8, 0.95 and 0.03 fail despite three strong
  // sides.
  return static_cast<double>(*std::min_element(edgeRatios.begin(), edgeRatios.end())) >=
         MINICONFIDENCE;
}

bool Quadrilateral::checkBoundary(int width, int height) const {
  // Corners may lie up to 50 pixels outside the frame, since a page can run past the image edge.
  // For a width of 1000, x may range from -50 to 1050.
  const auto right = static_cast<float>(width + FRAMEMARGIN);
  const auto bottom = static_cast<float>(height + FRAMEMARGIN);
  return std::all_of(corners.begin(), corners.end(), [right, bottom](cv::Point2f corner) {
    return corner.x >= -FRAMEMARGIN && corner.x <= right && corner.y >= -FRAMEMARGIN &&
           corner.y <= bottom;
  });
}

bool Quadrilateral::checkRatios(int imageArea) const {
  // Uses the longer side of each opposite pair, so the product is a rough area. In a 1000 x 800
  // image, sides of 500 and 150 give 75000 / 800000, about 0.094, and fail the 0.1 minimum; 500
  // and 200 give 0.125 and pass, with an aspect ratio of 0.4.
  const double a =
      std::max(distance(corners[1], corners[2]), distance(corners[0], corners[3])) + DOUBLEFLOOR;
  const double b =
      std::max(distance(corners[3], corners[2]), distance(corners[0], corners[1])) + DOUBLEFLOOR;
  if (a * b / (imageArea + DOUBLEFLOOR) < MINIAREARATIO) return false;
  return std::min(a, b) / std::max(a, b) >= MINIASPECTRATIO;
}

bool Quadrilateral::checkAngles(bool scanner, double& deviation) const {
  deviation = 0;
  const std::array<double, 4> angles = interiorAngles(corners, AngleRounding::kUnitInFloat);
  const double tolerance = scanner ? SCANNERSTRAITHANGLEDIV : STRAITHANGLEDIV;
  for (const double angle : angles) {
    const double off = std::abs(90 - angle);
    deviation += off;
    // Leaving early makes the deviation a partial sum, so it is meaningful to the caller only when
    // the result is true.
    if (off >= tolerance) return false;
  }
  return true;
}

Quadrilateral::EdgeResult Quadrilateral::TopConfidenceValue(bool useProfiles) const {
  return useProfiles ? LineSegmentConfidenceH(corners[0], corners[1])
                     : LineSegmentConfidence(corners[0], corners[1]);
}

Quadrilateral::EdgeResult Quadrilateral::RightConfidenceValue(bool useProfiles) const {
  return useProfiles ? LineSegmentConfidenceH(corners[1], corners[2])
                     : LineSegmentConfidence(corners[1], corners[2]);
}

Quadrilateral::EdgeResult Quadrilateral::BottomConfidenceValue(bool useProfiles) const {
  // The endpoints run left to right here, against the clockwise corner order; both measures give
  // the same result in either direction.
  return useProfiles ? LineSegmentConfidenceH(corners[3], corners[2])
                     : LineSegmentConfidence(corners[3], corners[2]);
}

Quadrilateral::EdgeResult Quadrilateral::LeftConfidenceValue(bool useProfiles) const {
  return useProfiles ? LineSegmentConfidenceH(corners[0], corners[3])
                     : LineSegmentConfidence(corners[0], corners[3]);
}

const NormFormLine* Quadrilateral::nearestLine(const cv::Point_<float>& p,
                                               const cv::Point_<float>& q) const {
  // The middle of the side is tested because a corner lies on two of the lines and could not tell
  // them apart.
  const cv::Point2f middle = (p + q) * 0.5f;
  std::array<float, 4> distances{};
  for (int i = 0; i < 4; ++i) distances[i] = std::abs(offset(lines[i], middle));
  for (int i = 0; i < 4; ++i) {
    bool strictlyNearest = true;
    for (int j = 0; j < 4; ++j) {
      // A tie, as between two identical lines, leaves no winner. The side then gets no support,
      // and its ratio of 0 fails the edge check.
      if (j != i && !(distances[i] < distances[j])) strictlyNearest = false;
    }
    if (strictlyNearest) return &lines[i];
  }
  return nullptr;
}

Quadrilateral::EdgeResult Quadrilateral::LineSegmentConfidence(const cv::Point_<float>& p,
                                                               const cv::Point_<float>& q) const {
  if (distance(p, q) < FLOATFLOOR) return {0, 0};
  const NormFormLine* line = nearestLine(p, q);
  return line ? LineConfidence(*line, p, q) : EdgeResult{0, 0};
}

Quadrilateral::EdgeResult Quadrilateral::LineSegmentConfidenceH(const cv::Point_<float>& p,
                                                                const cv::Point_<float>& q) const {
  if (distance(p, q) < FLOATFLOOR) return {0, 0};
  const NormFormLine* line = nearestLine(p, q);
  return line ? LineConfidenceH(*line, p, q) : EdgeResult{0, 0};
}

Quadrilateral::EdgeResult Quadrilateral::LineConfidence(const NormFormLine& line,
                                                        const cv::Point_<float>& p,
                                                        const cv::Point_<float>& q) {
  if (line.segments.empty()) return {0, 0};
  const float s = line.sinTheta;
  const float c = line.cosTheta;
  // Drops a point perpendicularly onto the line, so that slightly skewed segments can be measured
  // along it. With cosTheta 0, sinTheta 1 and rho 100, the point (30, 103) lands on (30, 100).
  const auto project = [&line, s, c](float x, float y) {
    return cv::Point2d((x * s - y * c) * s + line.rho * c, (y * c - x * s) * c + line.rho * s);
  };
  float sum = 0;
  for (const cv::Vec4f& segment : line.segments) {
    sum += OverLappedLength(p, q, project(segment[0], segment[1]), project(segment[2], segment[3]));
  }
  // Segments covering 120 and 60 pixels of a 200 pixel side give a support of 180 and a ratio of
  // 0.9. Overlapping segments count twice in the support; the cap holds just the ratio at 1.
  return {sum, std::min(1.0f, sum / (distance(p, q) + FLOATFLOOR))};
}

Quadrilateral::EdgeResult Quadrilateral::LineConfidenceH(const NormFormLine& line,
                                                         const cv::Point_<float>& p,
                                                         const cv::Point_<float>& q) {
  if (line.segments.empty() || line.profile.empty()) return {0, 0};
  const cv::Vec4f& segment = line.segments.front();
  const cv::Point2f s1(segment[0], segment[1]);
  const cv::Point2f s2(segment[2], segment[3]);
  const int steps = static_cast<int>(line.profile.size()) - 1;
  const double along = distance(s2, s1);
  // Maps a distance from the segment's start to a profile index. With 101 entries and a 200 pixel
  // segment, a point 50 pixels along gets index 25; points past the end use the last entry.
  const auto position = [&](cv::Point2f point) {
    return std::min(steps, static_cast<int>(steps * (distance(point, s1) / along)));
  };
  // The difference between two entries serves as the evidence between them, so the profile has to
  // accumulate along the segment. The absolute value makes the order of p and q irrelevant.
  const float support = std::abs(line.profile[position(q)] - line.profile[position(p)]);
  return {support, support / (distance(p, q) * line.profileWidth + FLOATFLOOR)};
}

float Quadrilateral::OverLappedLength(const cv::Point_<double>& a, const cv::Point_<double>& b,
                                      const cv::Point_<double>& c, const cv::Point_<double>& d) {
  const float abac = dot(a, b, a, c);
  const float babc = dot(b, a, b, c);
  const float abad = dot(a, b, a, d);
  const float babd = dot(b, a, b, d);
  // A point between A and B gives two products of the same sign, a point beyond either end gives
  // opposite signs. With A = 0, B = 10, C = 4 and D = 15 on the line, C is inside and D is not; D
  // lies beyond B, so the covered part is B to C, 6 long.
  const bool cInside = abac * babc >= 0;
  const bool dInside = abad * babd >= 0;
  const auto length = [](cv::Point2d from, cv::Point2d to) {
    return static_cast<float>(cv::norm(to - from));
  };
  if (cInside && dInside) return length(c, d);
  if (cInside) return babd > 0 ? length(a, c) : length(b, c);
  if (dInside) return abac > 0 ? length(b, d) : length(a, d);
  // Both outside: the segment covers the whole side when its ends lie beyond opposite ends.
  const bool cBeyondA = abac < 0;
  const bool dBeyondA = abad < 0;
  return cBeyondA != dBeyondA ? length(a, b) : 0.0f;
}

}  // namespace tavex::vel::xqpx::detection::detail
