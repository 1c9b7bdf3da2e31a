// 8-connected components of a one-channel picture, labelled over its horizontal runs, and three
// descriptions of a component's shape. The calling order is findAllRuns, labelRuns and
// buildConnectedComponents with the same choice of pixel value.
#pragma once

#include <utility>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace tavex::vel::xqpx::detail {

// A maximal stretch of equal pixels in one row, from `start` up to, but without, `end`.
struct Run {
  int start;
  int end;
};

using RowRuns = std::vector<std::vector<Run>>;

// The runs of each value, one vector per row. Runs of one value are numbered row by row, left to
// right, from 0.
struct ImageRuns {
  RowRuns zeroRuns;
  RowRuns nonZeroRuns;
  int zeroCount = 0;
  int nonZeroCount = 0;
};

class UnionFind {
 public:
  explicit UnionFind(int elements);

  // The root, with every element on the way made its direct child.
  int find(int element);
  // Joins the set of `current` (in the lower row) with that of `above`: the smaller under the
  // larger, `above`'s under `current`'s when they are equal.
  void join(int current, int above);

  std::vector<int> parent;
  // Valid for roots: the number of elements of their set.
  std::vector<int> size;
  int count;
};

struct ConnectedComponent {
  int top;     // first row
  int left;    // smallest start column
  int bottom;  // last row + 1
  int right;   // largest end column, exclusive
  int area;    // pixels
  // One vector per row from top to bottom - 1, each left to right.
  RowRuns rows;
};

// Takes the first byte of each pixel.
ImageRuns findAllRuns(const cv::Mat& picture);

UnionFind labelRuns(const ImageRuns& runs, bool zeroRuns);
UnionFind labelRuns(const RowRuns& rows, int runCount);

// In the raster order of their first runs.
std::vector<ConnectedComponent> buildConnectedComponents(UnionFind& sets, const ImageRuns& runs,
                                                         bool zeroRuns);
std::vector<ConnectedComponent> buildConnectedComponents(UnionFind& sets, const RowRuns& rows,
                                                         int runCount);

// The main axis's angle (radians, from atan2 of the second moments) and the ratio of the long to
// the short axis: infinite for a straight bar, not a number for a single pixel.
std::pair<double, double> angleAndAspectRatio(const ConnectedComponent& component);

// Runs per row, and per column from left to right - 1 the pixels whose neighbour below is not
// the component's.
std::pair<std::vector<int>, std::vector<int>> hvTransitions(const ConnectedComponent& component);

// The component scaled into a `gridSize` square by area coverage (255 where fully covered),
// centred in a 16-bit `outputSize` square, which is not smaller; `turn` turns it a quarter
// clockwise.
cv::Mat createComponentImage(const ConnectedComponent& component, int gridSize, int outputSize,
                             bool turn);

}  // namespace tavex::vel::xqpx::detail
