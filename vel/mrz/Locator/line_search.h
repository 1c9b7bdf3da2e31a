// Finds the text lines at the bottom of an upright document by their texture: first their rows at
// the left, then the left edge, then, following the rows, the right edge.
#pragma once

#include <opencv2/core/mat.hpp>
#include <optional>
#include <vector>

namespace tavex::vel::mrz {

struct LineSearchRequest {
  int lineCount = 0;
  float bandHeight = 0;  // Inches, from the bottom of the image, in which the lines begin.
  float hDpi = 0;
  float vDpi = 0;
};

struct FoundLines {
  // In pixels, top line first, with common left and right edges. Each covers both ends of its line.
  std::vector<cv::Rect> lines;
  cv::Rect firstLineStart;  // The rows of the first line at its left end; without a width.
  int descent = 0;          // How many pixels lower the last line ends than it begins.
};

// Nothing when the lines break off or leave the image, and for a request that cannot be searched:
// no lines, or less than 17.5 dpi across or 56.25 dpi down. `gray` has one 8-bit channel.
std::optional<FoundLines> searchLines(const cv::Mat& gray, const LineSearchRequest& request);

}  // namespace tavex::vel::mrz
