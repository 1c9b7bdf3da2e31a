// A straight line in normal form, x cos(theta) + y sin(theta) = rho, in the pixels of the image it
// was found in (origin at the top-left pixel, y downwards), with the evidence behind it.
#pragma once

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

namespace tavex::vel::xqpx::detection::detail {

class NormFormLine {
 public:
  NormFormLine() = default;
  // The line through `footPoint` perpendicular to it; the foot point must not be the origin.
  NormFormLine(const cv::Point_<float>& footPoint, float weight,
               const std::vector<cv::Vec4f>& segments);

  // The crossing of the two lines, or (-1000, -1000) when they are (nearly) parallel.
  cv::Point2f Intersect(const NormFormLine& other) const;
  // |cos| of the angle between the normals: 1 for parallel lines, 0 for orthogonal ones.
  float NormSimilarity(const NormFormLine& other) const;
  // The distance between the two foot points.
  float LinesDistance(const NormFormLine& other) const;

  // Appends the lines (or their indices) whose normal makes |sin| >= minSine with the reference's.
  static void FindOrthogonalLines(const std::vector<NormFormLine>& lines,
                                  std::vector<NormFormLine>& output, const NormFormLine& reference,
                                  float minSine);
  static void FindOrthogonalLines(const std::vector<NormFormLine>& lines, std::vector<int>& indices,
                                  const NormFormLine& reference, float minSine);
  // The test of FindOrthogonalLines for one line.
  bool isOrthogonalTo(const NormFormLine& reference, float minSine) const {
    return std::abs(sinTheta * reference.cosTheta - cosTheta * reference.sinTheta) >= minSine;
  }

  float rho = 0;     // >= 0, the length of footPoint
  float weight = 0;  // the support: summed segment lengths, Hough votes or an edge's length
  float sinTheta = 0;
  float cosTheta = 0;      // in [-1, 1]
  float angle = 0;         // of the normal, degrees in [0, 180]; blind to the sign of sinTheta
  float profileWidth = 0;  // full width in pixels of the strip that `profile` counts
  cv::Point2f footPoint;   // the line's point nearest the origin
  std::vector<cv::Vec4f> segments;
  // Cumulative white-pixel counts along the first segment; empty when not computed.
  std::vector<float> profile;
};

}  // namespace tavex::vel::xqpx::detection::detail
