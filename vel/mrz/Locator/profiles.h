// Texture profiles of a strip of an 8-bit gray image, and the edges in them. Gray levels deviate
// much along printed text and little beside it, so a profile rises where text begins.
#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

namespace tavex::vel::mrz {

using Profile = std::vector<int>;  // Standard deviations, in whole gray levels.
using Slopes = std::vector<float>;

// Moves the strip's corner into the image, then cuts off what lies beyond the right and bottom.
cv::Rect ConstrainRectangle(const cv::Mat& image, cv::Rect strip);

// For each row of a constrained strip, the mean deviation of its whole segments. Empty when the
// strip is narrower than one.
Profile CalculateRowStdDeviations(const cv::Mat& image, const cv::Rect& strip, int segmentWidth);
Profile CalculateColumnStdDeviations(const cv::Mat& image, const cv::Rect& strip);

// The mean from `window` / 2 entries before each entry to one fewer behind it; `window` is 2 or
// more.
Profile SmoothStdDeviations(const Profile& values, int window);

// The rise over `distance` around each entry, which itself stands in for a neighbour beyond an end.
Slopes CalculateStdDeviationSlopes(const Profile& values, int distance);

// The `count` steepest rises that lie more than `separation` apart, in ascending order. Missing
// ones are 0; without any rise all are the profile's middle.
std::vector<int> FindMaxEdges(const Slopes& slopes, int separation, int count);

// The steepest fall, the last among equals, or 0 where everything rises.
int FindMinEdge(const Slopes& slopes);
// The same within one and a half windows from each of `tops`; without tops, over all of them.
std::vector<int> FindMinEdges(const Slopes& slopes, int window, const std::vector<int>& tops);

}  // namespace tavex::vel::mrz
