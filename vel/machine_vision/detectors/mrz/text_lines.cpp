/*
 * Picks up to two text lines out of the blobs of a binary image. detectMrzLines filters blobs by
 * size and shape, and clusterLines forms rows, splits them at wide gaps, joins the pieces that
 * continue each other and keeps the best candidates by length. Vertical text takes the same path
 * with transposed boxes, which are turned back at the end. Most steps rely on boxes being sorted
 * along their line, so that front and back are its ends.
 */
#include "vel/machine_vision/detectors/mrz/text_lines.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "jnx/utilities/runs.h"
#include "numeric/scalar.h"

namespace tavex::vel::machine_vision {
namespace {

using jnx::utilities::appendRuns;

constexpr double kMaxWidthPerHeight = 1.3;

// The least ratio between the heights of neighbours.
constexpr float kRowHeightRatio = 0.62f;
constexpr float kSecondPassHeightRatio = 0.5f;
constexpr double kJoinHeightRatio = 0.6;

constexpr double kMaxGapInHeights = 0.99;
// A line without a fit sorts by this offset, ahead of lines with an offset above -100.
constexpr double kUnfitted = -100;  // The slope and offset of a line that has no extent.

cv::Point2d centreOf(const cv::Rect& box) { return (startOf(box) + endOf(box)) / 2; }

float heightRatio(const cv::Rect& first, const cv::Rect& second) {
  return static_cast<float>(std::min(first.height, second.height)) /
         static_cast<float>(std::max(first.height, second.height));
}

// Runs from the middle of one box's right edge to the middle of the next one's left edge, so a
// vertical shift counts too, and so does an overlap. The order of the arguments matters.
double squaredGap(const cv::Rect& before, const cv::Rect& after) {
  const cv::Point2d gap = startOf(after) - endOf(before);
  return gap.dot(gap);
}

void sortAlongLine(TextLine& line) {
  // The key is twice the centre, which keeps half pixels in integers.
  std::ranges::stable_sort(line, {}, [](const cv::Rect& box) { return 2 * box.x + box.width; });
}

// Rows of boxes that are alike in height.
std::vector<TextLine> lineBreaker(std::vector<cv::Rect> boxes, float minHeightRatio) {
  std::ranges::stable_sort(boxes, {}, [](const cv::Rect& box) { return 2 * box.y + box.height; });
  // After a box that ends at y 120, a centre at 118 can stay in the row and one at 121 cannot.
  // Heights of 20 and 12 have a ratio of 0.6, which splits them at 0.62 but not at the second
  // pass's 0.5.
  const auto startsRow = [&](const cv::Rect& last, const cv::Rect& next) {
    return centreOf(next).y > last.br().y || heightRatio(last, next) < minHeightRatio;
  };
  std::vector<TextLine> rows;
  appendRuns(boxes, startsRow, rows);
  for (TextLine& row : rows) sortAlongLine(row);
  return rows;
}

// The rows, split where the gap is too wide for the even pitch of a zone.
std::vector<TextLine> lineSegmentBreaker(const std::vector<TextLine>& rows) {
  // Two boxes 20 high may be 19.8 pixels apart, so a level gap of 19 holds and one of 20 splits.
  // Squares are compared to save the root.
  const auto isWideGap = [](const cv::Rect& last, const cv::Rect& next) {
    return squaredGap(last, next) >
           numeric::square(kMaxGapInHeights * std::min(last.height, next.height));
  };
  std::vector<TextLine> segments;
  for (const TextLine& row : rows) appendRuns(row, isWideGap, segments);
  return segments;
}

// Lets a segment take over those that end close to one of its ends. True if it took any.
bool absorbNeighbours(TextLine& segment, std::vector<TextLine>& segments) {
  // Copies, because the insertion below may move the segment's boxes. The tests thus keep to the
  // ends it had on entry; a longer reach has to wait for the next call.
  const cv::Rect first = segment.front();
  const cv::Rect last = segment.back();
  const int reach = std::max(first.height, last.height);
  const auto continuesLine = [&](const cv::Rect& box) {
    return std::min(squaredGap(last, box), squaredGap(box, first)) < reach * reach &&
           std::min(heightRatio(box, first), heightRatio(box, last)) > kJoinHeightRatio;
  };
  const size_t before = segment.size();
  for (TextLine& other : segments) {
    if (&other == &segment || other.empty()) continue;
    if (continuesLine(other.front()) || continuesLine(other.back())) {
      segment.insert(segment.end(), other.begin(), other.end());
      // Emptied rather than erased, as the caller is still looping over this vector and holds a
      // reference into it.
      other.clear();
    }
  }
  if (segment.size() == before) return false;
  // Restores the order, without which front and back would no longer be the ends that later tests
  // use.
  sortAlongLine(segment);
  return true;
}

void groupLineSegments(std::vector<TextLine>& segments) {
  // Repeats because a grown segment has new ends that may reach others. It terminates, since every
  // join empties at least one segment.
  for (bool joined = true; joined;) {
    joined = false;
    for (TextLine& segment : segments) {
      if (!segment.empty() && absorbNeighbours(segment, segments)) joined = true;
    }
    std::erase_if(segments, [](const TextLine& segment) { return segment.empty(); });
  }
}

struct FittedLine {
  TextLine boxes;
  double length = 0;
  double slope = kUnfitted;
  double offset = kUnfitted;
};

// Least squares through the centres.
FittedLine fitLine(const TextLine& boxes) {
  FittedLine line = {boxes, cv::norm(endOf(boxes.back()) - startOf(boxes.front()))};
  cv::Point2d mean;
  for (const cv::Rect& box : boxes) mean += centreOf(box);
  mean /= static_cast<double>(boxes.size());
  cv::Point2d moments;
  for (const cv::Rect& box : boxes) moments += (centreOf(box).x - mean.x) * (centreOf(box) - mean);
  // A single box has no horizontal spread, so the line keeps the unfitted values instead of
  // dividing by zero.
  if (moments.x > 0) {
    line.slope = moments.y / moments.x;
    line.offset = mean.y - line.slope * mean.x;
  }
  return line;
}

// The two longest segments that are about as long as the one with most characters.
TextLines estimateMRZTextLines(const std::vector<TextLine>& segments,
                               const LineGrouping& grouping) {
  std::vector<FittedLine> lines;
  for (const TextLine& segment : segments) {
    if (segment.size() <= NUM_CHARS_IN_PASSPORT) lines.push_back(fitLine(segment));
  }
  if (lines.empty()) return {};
  // Pairs compare by count first, and length decides between equal counts.
  const double fullLength = std::ranges::max_element(lines, {}, [](const FittedLine& line) {
                              return std::pair(line.boxes.size(), line.length);
                            })->length;
  // With a tolerance of 0.1 and a length of 400, lengths between 360 and 440 stay. The tolerance
  // must be above zero, or the reference line itself would go.
  std::erase_if(lines, [&](const FittedLine& line) {
    return std::abs(line.length - fullLength) >= grouping.lengthTolerance * fullLength;
  });
  std::ranges::stable_sort(lines, std::greater(), &FittedLine::length);
  if (lines.size() > 2) lines.resize(2);
  // Comes after the cut to two, so a long line with too few boxes is dropped without a third
  // taking its place.
  std::erase_if(lines,
                [&](const FittedLine& line) { return line.boxes.size() < grouping.minChars; });

  TextLines chosen;
  // Must be read before the next sort, while the longest line is still in front.
  if (!lines.empty()) chosen.slope = lines.front().slope;
  std::ranges::stable_sort(lines, {}, &FittedLine::offset);
  for (FittedLine& line : lines) chosen.lines.push_back(std::move(line.boxes));
  return chosen;
}

bool isUprightCharacter(const cv::Rect& box, const CharacterLimits& limits) {
  // Comparing a box with its transposed self gives the shorter side over the longer: 0.5 for 10 by
  // 20.
  return box.width <= kMaxWidthPerHeight * box.height && box.height <= limits.maxHeight &&
         box.height >= limits.minHeight &&
         heightRatio(box, transposed(box)) >= limits.minAspectRatio;
}

std::vector<cv::Rect> smallBlobsOf(const cv::Mat& binary, double maxArea) {
  cv::Mat labels;
  cv::Mat centroids;
  cv::Mat1i statistics;
  const int count = cv::connectedComponentsWithStats(binary, labels, statistics, centroids);
  std::vector<cv::Rect> blobs;
  // Label 0 is the background.
  for (int label = 1; label < count; ++label) {
    const int* blob = statistics[label];
    // The area counts the blob's pixels, not its box, so a thin but large shape passes here and is
    // left to the character test.
    if (blob[cv::CC_STAT_AREA] > maxArea) continue;
    blobs.emplace_back(blob[cv::CC_STAT_LEFT], blob[cv::CC_STAT_TOP], blob[cv::CC_STAT_WIDTH],
                       blob[cv::CC_STAT_HEIGHT]);
  }
  return blobs;
}

}  // namespace

size_t TextLines::boxCount() const {
  size_t count = 0;
  for (const TextLine& line : lines) count += line.size();
  return count;
}

size_t TextLines::longestCount() const {
  size_t count = 0;
  for (const TextLine& line : lines) count = std::max(count, line.size());
  return count;
}

// An empty rectangle does not count in the union, so the origin is not drawn in. An empty line
// gives an empty rectangle.
cv::Rect boundsOf(const TextLine& line) {
  cv::Rect bounds;
  for (const cv::Rect& box : line) bounds |= box;
  return bounds;
}

cv::Point2d startOf(const cv::Rect& box) { return {1.0 * box.x, box.y + box.height / 2.0}; }

cv::Point2d endOf(const cv::Rect& box) { return startOf(box) + cv::Point2d(box.width, 0); }

TextLines clusterLines(std::vector<cv::Rect> boxes, const LineGrouping& grouping) {
  // The second pass neither splits rows at gaps nor joins segments, and it tolerates more
  // difference in height.
  if (grouping.secondPass) {
    return estimateMRZTextLines(lineBreaker(std::move(boxes), kSecondPassHeightRatio), grouping);
  }
  std::vector<TextLine> segments =
      lineSegmentBreaker(lineBreaker(std::move(boxes), kRowHeightRatio));
  groupLineSegments(segments);
  return estimateMRZTextLines(segments, grouping);
}

TextLines detectMrzLines(const cv::Mat& binary, const CharacterLimits& limits,
                         LineDirections directions, const LineGrouping& grouping) {
  const std::vector<cv::Rect> blobs = smallBlobsOf(binary, numeric::square(limits.maxHeight));
  const auto linesAlong = [&](bool horizontal) -> TextLines {
    // Transposing a box twice restores it, so the same function levels the boxes and later puts
    // them back.
    const auto level = [&](const cv::Rect& box) { return horizontal ? box : transposed(box); };
    std::vector<cv::Rect> characters;
    for (const cv::Rect& blob : blobs) {
      if (isUprightCharacter(level(blob), limits)) characters.push_back(level(blob));
    }
    // With a minimum of 10, at least 21 characters are needed, even if one line would do.
    if (characters.size() <= 2 * grouping.minChars) return {};
    TextLines found = clusterLines(std::move(characters), grouping);
    found.horizontal = horizontal;
    // Just the boxes return to the image's axes; the slope of vertical lines still refers to the
    // transposed ones.
    for (TextLine& line : found.lines) std::ranges::transform(line, line.begin(), level);
    return found;
  };
  const TextLines rows = directions.horizontal ? linesAlong(true) : TextLines();
  const TextLines columns = directions.vertical ? linesAlong(false) : TextLines();
  // On a tie the horizontal lines win.
  return columns.boxCount() > rows.boxCount() ? columns : rows;
}

}  // namespace tavex::vel::machine_vision
