// Finds the one or two long lines of a machine-readable zone among the blobs of a binary image.
#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

namespace tavex::vel::machine_vision {

inline constexpr size_t NUM_CHARS_IN_PASSPORT = 44;

// The boxes of a line's characters, from left to right or from the top down.
using TextLine = std::vector<cv::Rect>;

struct TextLines {
  std::vector<TextLine> lines;  // At most two, the upper or left one first.
  bool horizontal = true;
  double slope = 0;  // Of the longest: y over x, or x over y for vertical lines.

  size_t boxCount() const;
  size_t longestCount() const;
};

struct LineGrouping {
  size_t minChars = 0;
  float lengthTolerance = 0;  // The share by which two lines may differ in length.
  bool secondPass = false;    // Takes whole rows, however wide their gaps.
};

// In pixels, across the line.
struct CharacterLimits {
  double minHeight = 0;
  double maxHeight = 0;
  float minAspectRatio = 0;  // The shorter side over the longer.
};

struct LineDirections {
  bool horizontal = true;
  bool vertical = true;
};

// Of characters that stand on horizontal lines.
TextLines clusterLines(std::vector<cv::Rect> boxes, const LineGrouping& grouping);

// Characters are white. The direction whose lines hold more of them wins.
TextLines detectMrzLines(const cv::Mat& binary, const CharacterLimits& limits,
                         LineDirections directions, const LineGrouping& grouping);

// Exchanges x and y.
inline cv::Rect transposed(const cv::Rect& box) { return {box.y, box.x, box.height, box.width}; }

cv::Rect boundsOf(const TextLine& line);

// The middles of a horizontal line's ends.
cv::Point2d startOf(const cv::Rect& box);
cv::Point2d endOf(const cv::Rect& box);

}  // namespace tavex::vel::machine_vision
