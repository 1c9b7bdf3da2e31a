/*
 * Measures quadrilaterals, counts mask pixels inside polygons and cuts a quadrilateral out of an
 * image as an upright picture. The functions keep no state. cropSize() derives a picture size from
 * the corners, and crop() warps the same corners onto a given size; both need four corners in
 * order around the shape.
 */
#include "vel/xqpx/detection/quadrilateral_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detection {
namespace {

// Heron's formula, independent of the winding. For points nearly on one line, rounding can make
// the product slightly negative, and the clamp to 0 keeps the square root from giving NaN.
double heronArea(cv::Point2f a, cv::Point2f b, cv::Point2f c) {
  const double ab = cv::norm(b - a);
  const double bc = cv::norm(c - b);
  const double ca = cv::norm(a - c);
  const double s = (ab + bc + ca) * 0.5;
  return std::sqrt(std::max(s * (s - ab) * (s - bc) * (s - ca), 0.0));
}

// The inclusive range of whole pixels from `low` to `high`, grown by one and kept in [0, count).
cv::Range grownRange(float low, float high, int count) {
  // cv::Range excludes its end, hence the last + 1. For 2.7 to 5.2 and a count of 10 this gives
  // [1, 7), which is pixels 1 to 6.
  return {std::max(static_cast<int>(low), 1) - 1,
          std::min(count - 1, static_cast<int>(high) + 1) + 1};
}

}  // namespace

// The sign of the cross product tells on which side of an edge the point lies, and a point with
// edges on both sides of it is outside. This works for either winding. A product of 0 sets neither
// flag, so points on the outline count as inside, and so does any point for an empty polygon.
bool isInConvexPolygon(const cv::Point2f& point, const std::vector<cv::Point2f>& polygon) {
  bool left = false;
  bool right = false;
  for (size_t k = 0; k < polygon.size(); ++k) {
    const cv::Point2f from = polygon[k];
    const cv::Point2f to = polygon[(k + 1) % polygon.size()];
    const float side = (to.y - from.y) * (point.x - from.x) - (to.x - from.x) * (point.y - from.y);
    left = left || side < 0;
    right = right || side > 0;
    if (left && right) return false;
  }
  return true;
}

int countWhitePixels(const cv::Mat& mask, const std::vector<cv::Point2f>& polygon) {
  CV_Assert(mask.type() == CV_8UC1 && polygon.size() >= 3);
  const auto [minX, maxX] = std::ranges::minmax(polygon, {}, &cv::Point2f::x);
  const auto [minY, maxY] = std::ranges::minmax(polygon, {}, &cv::Point2f::y);
  const cv::Range rows = grownRange(minY.y, maxY.y, mask.rows);
  const cv::Range columns = grownRange(minX.x, maxX.x, mask.cols);
  int count = 0;
  for (int row = rows.start; row < rows.end; ++row) {
    const uchar* pixels = mask.ptr<uchar>(row);
    for (int column = columns.start; column < columns.end; ++column) {
      // The cheap mask test comes first, so the polygon test runs only for non-zero pixels.
      if (pixels[column] != 0 &&
          isInConvexPolygon(cv::Point2f(static_cast<float>(column), static_cast<float>(row)),
                            polygon)) {
        ++count;
      }
    }
  }
  return count;
}

// Splits the shape along the diagonal from corner 0 to corner 2. The sum is its area when that
// diagonal lies inside, as in a convex quadrilateral.
double quadrilateralArea(const std::vector<cv::Point2f>& corners) {
  CV_Assert(corners.size() == 4);
  return heronArea(corners[0], corners[1], corners[2]) +
         heronArea(corners[0], corners[2], corners[3]);
}

// Two ratios are not unique even when equal. The fallback is the largest float, which cropSize()
// would accept as a positive ratio, so `unique` must be checked first.
float hasUniqueAspect(const std::vector<float>& aspectRatios, bool& unique) {
  unique = aspectRatios.size() == 1 && aspectRatios.front() > 0;
  return unique ? aspectRatios.front() : std::numeric_limits<float>::max();
}

// Opposite sides may differ, and the longer of each pair counts. A positive ratio, short side over
// long, replaces the measured short side. For a long side of 101.9 and a ratio of 0.75,
// kBeforeRatio cuts to 101 first and gives 75; otherwise 76.425 is cut to 76.
cv::Size cropSize(const std::vector<cv::Point2f>& corners, float aspectRatio,
                  LongSideRounding rounding) {
  CV_Assert(corners.size() == 4);
  const double width =
      std::max(cv::norm(corners[1] - corners[0]), cv::norm(corners[2] - corners[3]));
  const double height =
      std::max(cv::norm(corners[3] - corners[0]), cv::norm(corners[2] - corners[1]));
  const double longSide = std::max(width, height);
  int shortSide = static_cast<int>(std::min(width, height));
  if (aspectRatio > 0) {
    shortSide = rounding == LongSideRounding::kBeforeRatio
                    ? static_cast<int>(static_cast<float>(static_cast<int>(longSide)) * aspectRatio)
                    : static_cast<int>(longSide * aspectRatio);
  }
  const int along = static_cast<int>(longSide);
  return width >= height ? cv::Size(along, shortSide) : cv::Size(shortSide, along);
}

// Corner 0 lands at the top left and the others follow clockwise, so starting from another corner
// turns the picture. Areas that fall outside the source image become black.
cv::Mat crop(const cv::Mat& image, const std::vector<cv::Point2f>& corners, cv::Size size) {
  CV_Assert(corners.size() == 4);
  const auto width = static_cast<float>(size.width);
  const auto height = static_cast<float>(size.height);
  const cv::Point2f upright[] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
  const cv::Mat transform = cv::getPerspectiveTransform(corners.data(), upright);
  cv::Mat page;
  cv::warpPerspective(image, page, transform, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar::all(0));
  return page;
}

}  // namespace tavex::vel::xqpx::detection
