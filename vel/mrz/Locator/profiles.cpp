/*
 * Turns a strip of gray levels into one deviation per row or column, and finds in such a profile
 * where text begins and ends. The steps are made to be chained: constrain the strip, compute the
 * profile, smooth it, take its slopes and search these for the steepest rises and falls. Tops from
 * `FindMaxEdges` bound the search for bottoms in `FindMinEdges`. The functions share no state, and
 * the two that read pixels do not check the strip against the image, so it must already lie
 * inside.
 */
#include "vel/mrz/Locator/profiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavex::vel::mrz {
namespace {

// The population standard deviation of `count` levels, to the nearest whole level.
int deviation(int64_t sum, int64_t sumOfSquares, int count) {
  const double share = 1.0 / count;
  const double mean = static_cast<double>(sum) * share;
  // Rounding can leave a tiny negative difference for uniform levels, whose root would be NaN.
  // Levels 0 and 100 give 5000 - 2500, a deviation of 50.
  const double variance = std::max(static_cast<double>(sumOfSquares) * share - mean * mean, 0.0);
  return static_cast<int>(static_cast<float>(std::sqrt(variance)) + 0.5);
}

int segmentDeviation(const uint8_t* levels, int count) {
  int64_t sum = 0;
  int64_t sumOfSquares = 0;
  for (int x = 0; x < count; ++x) {
    sum += levels[x];
    sumOfSquares += levels[x] * levels[x];
  }
  return deviation(sum, sumOfSquares, count);
}

int steepestFall(const Slopes& slopes, int from, int to) {
  int position = 0;
  float steepest = 0;
  for (int i = from; i < std::min<int>(to, slopes.size()); ++i) {
    // Equal slopes pass, so the last one wins. If the range is empty or has only rises, the result
    // is 0, even when `from` is larger.
    if (slopes[i] > steepest) continue;
    steepest = slopes[i];
    position = i;
  }
  return position;
}

}  // namespace

// The image needs at least one row and column, or the clamp bounds cross. A corner moved inside
// keeps its width: x = -10 with width 50 becomes 0 to 50, not 0 to 40.
cv::Rect ConstrainRectangle(const cv::Mat& image, cv::Rect strip) {
  strip.x = std::clamp(strip.x, 0, image.cols - 1);
  strip.y = std::clamp(strip.y, 0, image.rows - 1);
  strip.width = std::min(strip.width, image.cols - strip.x);
  strip.height = std::min(strip.height, image.rows - strip.y);
  return strip;
}

Profile CalculateRowStdDeviations(const cv::Mat& image, const cv::Rect& strip, int segmentWidth) {
  if (strip.empty() || strip.width < segmentWidth) return {};
  // Pixels behind the last whole segment are ignored: a width of 110 with segments of 50 uses the
  // first 100.
  const int segments = strip.width / segmentWidth;
  Profile profile(strip.height);
  for (int row = 0; row < strip.height; ++row) {
    const uint8_t* levels = image.ptr(strip.y + row) + strip.x;
    for (int segment = 0; segment < segments; ++segment) {
      profile[row] += segmentDeviation(levels + segment * segmentWidth, segmentWidth);
    }
    profile[row] /= segments;
  }
  return profile;
}

Profile CalculateColumnStdDeviations(const cv::Mat& image, const cv::Rect& strip) {
  if (strip.empty()) return {};
  const int width = strip.width;
  std::vector<int64_t> sums(width);
  std::vector<int64_t> sumsOfSquares(width);
  for (int y = strip.y; y < strip.y + strip.height; ++y) {
    const uint8_t* levels = image.ptr(y) + strip.x;
    for (int x = 0; x < width; ++x) {
      const int level = levels[x];
      sums[x] += level;
      sumsOfSquares[x] += level * level;
    }
  }

  Profile profile(width);
  for (int x = 0; x < width; ++x) profile[x] = deviation(sums[x], sumsOfSquares[x], strip.height);
  return profile;
}

Profile SmoothStdDeviations(const Profile& values, int window) {
  const int size = static_cast<int>(values.size());
  std::vector<int64_t> sumBefore(size + 1);
  for (int i = 0; i < size; ++i) sumBefore[i + 1] = sumBefore[i] + values[i];

  Profile smoothed(size);
  for (int i = 0; i < size; ++i) {
    // With a window of 4, entry 5 averages entries 3 to 6 and entry 0 averages 0 and 1. A window
    // of 1 would leave nothing to divide by.
    const int from = std::max(i - window / 2, 0);
    const int to = std::min(i + window / 2, size);
    smoothed[i] = static_cast<int>((sumBefore[to] - sumBefore[from]) / (to - from));
  }
  return smoothed;
}

Slopes CalculateStdDeviationSlopes(const Profile& values, int distance) {
  const int size = static_cast<int>(values.size());
  const int reach = distance / 2;
  Slopes slopes(size);
  for (int i = 0; i < size; ++i) {
    const int before = values[i >= reach ? i - reach : i];
    const int after = values[i + reach < size ? i + reach : i];
    // The divisor stays `distance` even where one neighbour is missing, so slopes near the ends
    // come out flatter.
    slopes[i] = static_cast<float>(after - before) / static_cast<float>(distance);
  }
  return slopes;
}

std::vector<int> FindMaxEdges(const Slopes& slopes, int separation, int count) {
  const int size = static_cast<int>(slopes.size());
  if (std::ranges::none_of(slopes, [](float slope) { return slope > 0; })) {
    return std::vector<int>(count, size / 2);
  }

  std::vector<int> edges;
  while (std::ssize(edges) < count) {
    int position = 0;
    float steepest = 0;
    for (int i = 0; i < size; ++i) {
      const auto isNear = [&](int edge) { return std::abs(i - edge) <= separation; };
      // Peaks of 9 at 20, 8 at 22 and 5 at 40, with a separation of 3, give 20 and then 40,
      // because 22 is too near the first.
      if (slopes[i] <= steepest || std::ranges::any_of(edges, isNear)) continue;
      steepest = slopes[i];
      position = i;
    }
    edges.push_back(position);
  }
  std::ranges::sort(edges);
  return edges;
}

int FindMinEdge(const Slopes& slopes) {
  return steepestFall(slopes, 0, static_cast<int>(slopes.size()));
}

std::vector<int> FindMinEdges(const Slopes& slopes, int window, const std::vector<int>& tops) {
  if (tops.empty()) return {FindMinEdge(slopes)};
  std::vector<int> bottoms;
  // A top at 100 with a window of 20 is searched from 100 to 129.
  for (int top : tops) bottoms.push_back(steepestFall(slopes, top, top + 3 * window / 2));
  return bottoms;
}

}  // namespace tavex::vel::mrz
