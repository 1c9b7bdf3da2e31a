/*
 * Finds connected regions by working on horizontal runs instead of single pixels. Each row is cut
 * into runs, touching runs of neighbouring rows are merged in a union-find, and the runs are then
 * gathered by root into components. A run's number is never stored: the labelling and the
 * gathering both count runs in raster order, so both must be given the same rows. The shape
 * functions at the end read only a finished component's runs and box, not the picture.
 */
#include "vel/xqpx/detail/connected_components.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavex::vel::xqpx::detail {

UnionFind::UnionFind(int elements) : parent(elements), size(elements, 1), count(elements) {
  for (int element = 0; element < elements; ++element) parent[element] = element;
}

// The first loop climbs to the root and the second walks the same path again. std::exchange writes
// the root into the parent slot but yields the old parent, so the walk goes on along the path it
// is flattening. It stops at an element directly below the root, or at the root itself.
int UnionFind::find(int element) {
  int root = element;
  while (parent[root] != root) root = parent[root];
  while (parent[element] != root) element = std::exchange(parent[element], root);
  return root;
}

void UnionFind::join(int current, int above) {
  const int currentRoot = find(current), aboveRoot = find(above);
  // Runs can meet again through another path, as at the bottom of a ring. Without this return the
  // size would be added twice and count would fall below the number of sets.
  if (currentRoot == aboveRoot) return;
  const bool aboveIsSmaller = size[aboveRoot] <= size[currentRoot];
  const int child = aboveIsSmaller ? aboveRoot : currentRoot;
  const int root = aboveIsSmaller ? currentRoot : aboveRoot;
  parent[child] = root;
  size[root] += size[child];
  --count;
}

ImageRuns findAllRuns(const cv::Mat& picture) {
  ImageRuns runs;
  runs.zeroRuns.resize(picture.rows);
  runs.nonZeroRuns.resize(picture.rows);
  // The step is the byte size of a whole pixel, channels included, so the test below sees one byte
  // per pixel whatever the type.
  const int step = static_cast<int>(picture.elemSize());
  for (int y = 0; y < picture.rows; ++y) {
    const uint8_t* row = picture.ptr<uint8_t>(y);
    int x = 0;
    while (x < picture.cols) {
      const bool set = row[x * step] != 0;
      // Runs of the two kinds alternate and cover the row without gaps: 0 0 7 7 0 gives the zero
      // runs [0, 2) and [4, 5) and the non-zero run [2, 4). Two runs of one kind are therefore at
      // least one pixel apart, which labelRuns relies on.
      const int start = x;
      while (x < picture.cols && (row[x * step] != 0) == set) ++x;
      (set ? runs.nonZeroRuns : runs.zeroRuns)[y].push_back({start, x});
      ++(set ? runs.nonZeroCount : runs.zeroCount);
    }
  }
  return runs;
}

UnionFind labelRuns(const ImageRuns& runs, bool zeroRuns) {
  return zeroRuns ? labelRuns(runs.zeroRuns, runs.zeroCount)
                  : labelRuns(runs.nonZeroRuns, runs.nonZeroCount);
}

UnionFind labelRuns(const RowRuns& rows, int runCount) {
  // Every run starts as its own set. The first row has nothing above it, so a picture of one row
  // or none leaves the sets unjoined.
  UnionFind sets(runCount);
  int aboveFirst = 0;  // the number of the first run of the row above
  for (size_t y = 1; y < rows.size(); ++y) {
    const std::vector<Run>& above = rows[y - 1];
    const std::vector<Run>& current = rows[y];
    const int currentFirst = aboveFirst + static_cast<int>(above.size());
    size_t k = 0, j = 0;
    // An end is exclusive: end(k) == start(j) is a diagonal contact, which joins.
    while (k < above.size() && j < current.size()) {
      if (above[k].end < current[j].start) {
        ++k;
      } else if (current[j].end < above[k].start) {
        ++j;
      } else {
        sets.join(currentFirst + static_cast<int>(j), aboveFirst + static_cast<int>(k));
        const int aboveEnd = above[k].end, currentEnd = current[j].end;
        // The run that ends first is finished: the other row's next run starts at least one pixel
        // beyond the end of its present one, too far to touch it. The longer run stays, since it
        // may touch more. With equal ends both are finished, so both indices move.
        if (aboveEnd <= currentEnd) ++k;
        if (aboveEnd >= currentEnd) ++j;
      }
    }
    aboveFirst = currentFirst;
  }
  return sets;
}

std::vector<ConnectedComponent> buildConnectedComponents(UnionFind& sets, const ImageRuns& runs,
                                                         bool zeroRuns) {
  return zeroRuns ? buildConnectedComponents(sets, runs.zeroRuns, runs.zeroCount)
                  : buildConnectedComponents(sets, runs.nonZeroRuns, runs.nonZeroCount);
}

std::vector<ConnectedComponent> buildConnectedComponents(UnionFind& sets, const RowRuns& rows,
                                                         int runCount) {
  std::vector<ConnectedComponent> components;
  components.reserve(sets.count);
  // Indexed by a root's run number; -1 means that no run of that set has been met yet.
  std::vector<int> componentOfRoot(runCount, -1);
  int element = 0;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (const Run& run : rows[y]) {
      // The counter must advance for each run, in the order labelRuns numbered them, or runs would
      // land in the wrong component.
      int& index = componentOfRoot[sets.find(element++)];
      const int length = run.end - run.start;
      // Rows are visited from the top, so the first run met fixes the component's top. Left and
      // right start from this run alone and are widened by later ones.
      if (index < 0) {
        index = static_cast<int>(components.size());
        components.push_back({y, run.start, y + 1, run.end, length, {{run}}});
        continue;
      }
      ConnectedComponent& component = components[index];
      component.area += length;
      component.left = std::min(component.left, run.start);
      component.right = std::max(component.right, run.end);
      // A bottom other than y + 1 means this is the component's first run in row y. Joins link
      // neighbouring rows only, so a component skips no row, and one new vector keeps rows[i]
      // matched to row top + i.
      if (component.bottom != y + 1) {
        component.bottom = y + 1;
        component.rows.emplace_back();
      }
      component.rows.back().push_back(run);
    }
  }
  return components;
}

namespace {

// Sums of the integers from `from` up to, but without, `to`, and of their squares.
double sumOf(int64_t from, int64_t to) { return double((to - 1) * to / 2 - (from - 1) * from / 2); }
// Closed form, so a run costs the same whatever its length. From 2 up to 5 it is 30 - 1 = 29,
// which is 4 + 9 + 16; from 0, upTo(-1) is 0.
double sumOfSquares(int64_t from, int64_t to) {
  const auto upTo = [](int64_t n) { return n * (n + 1) * (2 * n + 1) / 6; };
  return double(upTo(to - 1) - upTo(from - 1));
}

}  // namespace

// Coordinates are taken relative to the component's left and top. This keeps the sums small and
// changes neither result, as variances do not depend on the origin.
std::pair<double, double> angleAndAspectRatio(const ConnectedComponent& component) {
  double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, sumXY = 0;
  for (size_t row = 0; row < component.rows.size(); ++row) {
    const double y = static_cast<double>(row);
    for (const Run& run : component.rows[row]) {
      const int64_t from = run.start - component.left, to = run.end - component.left;
      const double length = double(to - from), xs = sumOf(from, to);
      sumX += xs;
      sumXX += sumOfSquares(from, to);
      sumY += y * length;
      sumYY += y * y * length;
      sumXY += y * xs;
    }
  }
  const double area = component.area;
  const double meanX = sumX / area, meanY = sumY / area;
  const double varianceX = sumXX / area - meanX * meanX;
  const double varianceY = sumYY / area - meanY * meanY;
  const double covariance = sumXY / area - meanX * meanY;
  // Rows grow downwards, so a positive angle slopes down to the right. A horizontal bar gives 0
  // and a vertical one pi / 2.
  const double angle = 0.5 * std::atan2(2 * covariance, varianceX - varianceY);
  const double spread =
      std::sqrt((varianceX - varianceY) * (varianceX - varianceY) + 4 * covariance * covariance);
  const double total = varianceX + varianceY;
  // Total plus and minus spread are twice the variances along the two axes; the factor 3 cancels.
  // A block 4 wide and 2 high has variances 1.25 and 0.25, so the ratio is sqrt(2.5 / 0.5), about
  // 2.24, not 2, because pixels count as points.
  return {angle, std::sqrt(3 * (total + spread)) / std::sqrt(3 * (total - spread))};
}

// Counting the lower ends of vertical runs gives their number per column without a column scan. A
// 3 x 3 ring with an empty centre yields 1, 2, 1 both per row and per column.
std::pair<std::vector<int>, std::vector<int>> hvTransitions(const ConnectedComponent& component) {
  std::vector<int> perRow;
  perRow.reserve(component.rows.size());
  std::vector<int> perColumn(component.right - component.left, 0);
  for (size_t row = 0; row < component.rows.size(); ++row) {
    perRow.push_back(static_cast<int>(component.rows[row].size()));
    // A pixel ends a vertical run unless the row below has a run over it.
    const std::vector<Run>* below =
        row + 1 < component.rows.size() ? &component.rows[row + 1] : nullptr;
    for (const Run& run : component.rows[row]) {
      for (int x = run.start; x < run.end; ++x) {
        const bool covered =
            below != nullptr && std::any_of(below->begin(), below->end(), [x](const Run& under) {
              return under.start <= x && x < under.end;
            });
        if (!covered) ++perColumn[x - component.left];
      }
    }
  }
  return {std::move(perRow), std::move(perColumn)};
}

cv::Mat createComponentImage(const ConnectedComponent& component, int gridSize, int outputSize,
                             bool turn) {
  const int width = component.right - component.left, height = component.bottom - component.top;
  const int64_t longSide = std::max(width, height);
  const double scale = double(gridSize) / double(longSide);
  // In units where a pixel is gridSize long and a cell longSide.
  std::vector<int32_t> cells(static_cast<size_t>(gridSize) * gridSize, 0);
  const auto overlap = [](int64_t from1, int64_t to1, int64_t from2, int64_t to2) {
    return std::max<int64_t>(0, std::min(to1, to2) - std::max(from1, from2));
  };
  for (size_t row = 0; row < component.rows.size(); ++row) {
    const int64_t r = static_cast<int64_t>(row);
    const int firstCellRow = static_cast<int>(r * scale);
    // The floating-point scale only picks candidate cells, with one extra at the end against
    // rounding. The integer overlap decides, and is 0 for a cell the pixel does not reach.
    const int endCellRow = std::min(gridSize, static_cast<int>((r + 1) * scale) + 1);
    for (const Run& run : component.rows[row]) {
      for (int64_t c = run.start - component.left; c < run.end - component.left; ++c) {
        const int firstCellColumn = static_cast<int>(c * scale);
        const int endCellColumn = std::min(gridSize, static_cast<int>((c + 1) * scale) + 1);
        for (int j = firstCellRow; j < endCellRow; ++j) {
          const int64_t rows =
              overlap(r * gridSize, (r + 1) * gridSize, j * longSide, (j + 1) * longSide);
          if (rows == 0) continue;
          for (int k = firstCellColumn; k < endCellColumn; ++k) {
            // With a long side of 4 and a grid of 6, a pixel is 6 units long and a cell 4: pixel 0
            // covers 4 units of cell 0 and 2 of cell 1.
            cells[static_cast<size_t>(j) * gridSize + k] += static_cast<int32_t>(
                rows * overlap(c * gridSize, (c + 1) * gridSize, k * longSide, (k + 1) * longSide));
          }
        }
      }
    }
  }
  cv::Mat picture = cv::Mat::zeros(outputSize, outputSize, CV_16UC1);
  const int scaledWidth = static_cast<int>(width * scale);
  const int scaledHeight = static_cast<int>(height * scale);
  const int margin = (outputSize - gridSize) / 2;
  const int64_t fullCell = longSide * longSide;
  // The extra row takes in a last cell that is partly covered, and the cap keeps the long side
  // inside the grid. A height of 3 at scale 1.5 gives scaledHeight 4 but 5 copied rows.
  const int copiedRows = std::min(scaledHeight + 1, gridSize);
  const int copiedColumns = std::min(scaledWidth + 1, gridSize);
  for (int j = 0; j < copiedRows; ++j) {
    for (int i = 0; i < copiedColumns; ++i) {
      const auto value =
          static_cast<uint16_t>(cells[static_cast<size_t>(j) * gridSize + i] * 255 / fullCell);
      if (turn) {
        // Cell row j becomes a column counted from the right, so the top row ends up rightmost,
        // while columns become rows in their old order.
        picture.at<uint16_t>(margin + (gridSize - scaledWidth) / 2 + i,
                             gridSize + margin - (gridSize - scaledHeight) / 2 - 1 - j) = value;
      } else {
        picture.at<uint16_t>(margin + (gridSize - scaledHeight) / 2 + j,
                             margin + (gridSize - scaledWidth) / 2 + i) = value;
      }
    }
  }
  return picture;
}

}  // namespace tavex::vel::xqpx::detail
