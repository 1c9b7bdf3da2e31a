// The chevron tests of the MRZ orientation: each character box is levelled, cut to its ink and
// compared with the filler "<" both ways round.

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "vel/machine_vision/detectors/mrz/filler_shapes.h"
#include "vel/xqpx/detection/MrzDetector/mrz.h"
#include "vel/xqpx/detection/MrzDetector/mrz_orientation.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using machine_vision::kFillerHeight;
using machine_vision::kFillerWidth;

// A score below this makes a chevron.
constexpr float kChevronScore = 0.26f;
// Ink is bright here: only values above this level count.
constexpr int kInkLevel = 128;
// The zone's mean score skips the two best boxes, which may be flukes, and takes three.
constexpr size_t kFirstCountedScore = 2;
constexpr size_t kCountedScores = 3;
// Pi rounded to single precision, which differs from the double value in the eighth digit.
constexpr double kSinglePrecisionPi = 3.1415927410125732;

// Degrees that level a box of a line of this slope; vertical lines read a quarter turn on.
double levellingDegrees(double skew, bool horizontal) {
  // A slope of 0.1 is a tilt of about 5.71 degrees, which gives 5.71 for a row and -95.71 for a
  // column.
  const double tilt = std::atan2(skew, 1.0) * 180 / kSinglePrecisionPi;
  return horizontal ? tilt : -(tilt + 90);
}

// Mean absolute difference to the nearer of the two templates, from 0 for identical to 1 for
// opposite. The character is stretched to the template size, so its own proportions do not count.
// A difference of 51 at every pixel scores 0.2, which is below the chevron limit.
float templateScore(const cv::Mat& character, const std::array<cv::Mat1b, 2>& templates) {
  cv::Mat stretched;
  cv::resize(character, stretched, {kFillerWidth, kFillerHeight}, 0, 0, cv::INTER_LINEAR);
  float best = 1;
  for (const cv::Mat1b& shape : templates) {
    const float difference = static_cast<float>(cv::norm(stretched, shape, cv::NORM_L1));
    best = std::min(best, difference / kFillerHeight / kFillerWidth / 255);
  }
  return best;
}

}  // namespace

MrzOrientation::MrzOrientation() { init(); }

void MrzOrientation::init() {
  m_templates = machine_vision::fillerTemplates(false);
  m_mirrored = machine_vision::fillerTemplates(true);
}

// Sums the thresholded image by column and by row and takes the first and last non-zero sum of
// each as the limits. An image without ink keeps its full span.
void MrzOrientation::findMinimumBoundingBox(const cv::Mat& image, cv::Rect& box) {
  cv::Mat ink;
  cv::threshold(image, ink, kInkLevel, 255, cv::THRESH_BINARY);
  cv::Mat columns, rows;
  cv::reduce(ink, columns, 0, cv::REDUCE_SUM, CV_32S);
  cv::reduce(ink, rows, 1, cv::REDUCE_SUM, CV_32S);
  const auto span = [](const cv::Mat& sums, int count, int& first, int& last) {
    const int* sum = sums.ptr<int>();
    first = 0;
    last = count - 1;
    int i = 0;
    while (i < count && sum[i] == 0) ++i;
    if (i == count) return;
    first = i;
    // This search needs no bound of its own, since the sum at first is known to be non-zero.
    int j = count - 1;
    while (sum[j] == 0) --j;
    last = j;
  };
  int firstColumn, lastColumn, firstRow, lastRow;
  span(columns, image.cols, firstColumn, lastColumn);
  span(rows, image.rows, firstRow, lastRow);
  // The size is the distance between the first and last inked lines, so a single inked column
  // gives a width of 0, which scoreBox rejects.
  box = {firstColumn, firstRow, lastColumn - firstColumn, lastRow - firstRow};
}

// Levels one box, cuts it to its ink and scores it against both template sets: left for the plain
// ones, right for the mirrored ones. The box must lie within the image. On false the scores are
// not written.
bool MrzOrientation::scoreBox(const cv::Mat& image, cv::Rect box, double degrees,
                              bool wholePixelCentre, Scores& scores) const {
  const cv::Mat turned = machine_vision::levelCharacter(image(box), degrees, wholePixelCentre);
  cv::Rect inked;
  findMinimumBoundingBox(turned, inked);
  if (inked.width <= 0 || inked.height <= 0) return false;
  const cv::Mat character = turned(inked);
  scores = {templateScore(character, m_templates), templateScore(character, m_mirrored)};
  return true;
}

// Returns the number of boxes that match the plain filler, then the number that match the mirrored
// one. One box may count in both, and a box that cannot be scored counts in neither.
std::array<int, 2> MrzOrientation::countChevrons(const cv::Mat& image,
                                                 const std::vector<cv::Rect>& boxes,
                                                 bool horizontal, double skew) const {
  const double degrees = levellingDegrees(skew, horizontal);
  std::array<int, 2> counts = {0, 0};
  for (const cv::Rect& box : boxes) {
    Scores scores;
    if (!scoreBox(image, box, degrees, true, scores)) continue;
    counts[0] += scores.left < kChevronScore;
    counts[1] += scores.right < kChevronScore;
  }
  return counts;
}

int MrzOrientation::containChevron(const cv::Mat& image, const std::vector<cv::Rect>& boxes,
                                   bool horizontal, double skew, int& bestCount) {
  if (boxes.empty()) return 0;
  const auto [left, right] = countChevrons(image, boxes, horizontal, skew);
  if (left == 0 && right == 0) return 0;
  const int count = std::max(left, right);
  // The caller carries bestCount from line to line, so code ends up describing the line with the
  // most chevrons, and an equal count does not displace an earlier line. With a bestCount of 3, a
  // row with 5 plain and 2 mirrored matches sets kUp and raises it to 5.
  if (count > bestCount) {
    bestCount = count;
    if (horizontal) {
      code = left > right ? kUp : kDown;
    } else {
      code = left > right ? kLeft : kRight;
    }
  }
  return count;
}

void MrzOrientation::detect(const cv::Mat& image, Mrz& mrz) {
  // Set first, so that each early return below leaves the orientation unknown.
  code = kUnknown;
  const double degrees = levellingDegrees(mrz.Skew(), mrz.IsHorizontal());
  std::vector<float> left, right;
  for (const MrzLine& line : mrz.Lines()) {
    if (line.Size() < 2) return;
    const cv::Rect& last = line.Rects().back();
    if (last.x + last.width > image.cols) return;
    for (const cv::Rect& box : line.Rects()) {
      Scores scores;
      if (!scoreBox(image, box, degrees, false, scores)) continue;
      left.push_back(scores.left);
      right.push_back(scores.right);
    }
  }
  // Two skipped scores and three counted ones need at least five on each side.
  if (left.size() < kFirstCountedScore + kCountedScores ||
      right.size() < kFirstCountedScore + kCountedScores) {
    return;
  }
  const auto counted = [](std::vector<float>& scores) {
    // The lowest scores are the best matches, so they come first. From 0.05, 0.08, 0.20, 0.22 and
    // 0.24 the first two are skipped and the mean is 0.22.
    std::sort(scores.begin(), scores.end());
    const auto first = scores.begin() + kFirstCountedScore;
    return std::accumulate(first, first + kCountedScores, 0.0) / kCountedScores;
  };
  // Low scores mean a good match, so a greater right mean speaks for the plain filler. The
  // comparison therefore runs opposite to the one on chevron counts. Each side is sorted by
  // itself, so the two means may come from different boxes.
  const double meanLeft = counted(left), meanRight = counted(right);
  if (mrz.IsHorizontal()) {
    code = meanRight > meanLeft ? kUp : kDown;
  } else {
    code = meanRight > meanLeft ? kLeft : kRight;
  }
}

// Cuts the candidate lines down to lineCount, those with the most chevrons first and then their
// neighbours, and sets code from the chevron totals. lines and skews are replaced in step.
bool MrzOrientation::detect(const cv::Mat& image, size_t lineCount, size_t charCount,
                            bool horizontal, std::vector<std::vector<cv::Rect>>& lines,
                            std::vector<double>& skews) {
  if (lines.empty() || lines.size() != skews.size()) return false;
  std::vector<std::array<int, 2>> counts;
  int totalLeft = 0, totalRight = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    counts.push_back(countChevrons(image, lines[i], horizontal, skews[i]));
    totalLeft += counts.back()[0];
    totalRight += counts.back()[1];
  }
  if (totalLeft == 0 && totalRight == 0) {
    lines.clear();
    return false;
  }
  // A tie goes to the mirrored filler, as it does where code is set below.
  const int kind = totalLeft > totalRight ? 0 : 1;
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return counts[a][kind] > counts[b][kind]; });
  // The line ranked first has at least one chevron of the winning kind, because that kind's total
  // is above zero here. The other lines are measured from its first box.
  const cv::Rect anchor = lines[order.front()].empty() ? cv::Rect() : lines[order.front()].front();

  std::vector<std::vector<cv::Rect>> chosenLines;
  std::vector<double> chosenSkews;
  std::vector<bool> taken(lines.size(), false);
  for (size_t k = 0; k < std::min(lines.size(), lineCount); ++k) {
    const size_t i = order[k];
    // Lines without a chevron of the winning kind are left for the distance search: counts of 6, 0
    // and 3 with a lineCount of 2 pick the first and third lines.
    if (counts[i][kind] <= 0) continue;
    chosenLines.push_back(lines[i]);
    chosenSkews.push_back(skews[i]);
    taken[i] = true;
  }
  if (chosenLines.size() < lineCount) {
    // The nearest further lines across the reading direction, within two line pitches each.
    const auto distance = [&](size_t i) {
      return horizontal ? std::abs(lines[i].front().y - anchor.y)
                        : std::abs(lines[i].front().x - anchor.x);
    };
    std::vector<size_t> rest;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Empty lines are left out because distance reads the first box of a line.
      if (!taken[i] && !lines[i].empty()) rest.push_back(i);
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [&](size_t a, size_t b) { return distance(a) < distance(b); });
    // With an anchor 20 high and three lines wanted, a line must start less than 120 pixels away.
    const double reach =
        2.0 * (horizontal ? anchor.height : anchor.width) * static_cast<double>(lineCount);
    for (size_t i : rest) {
      if (chosenLines.size() >= lineCount) break;
      if (distance(i) < reach) {
        chosenLines.push_back(lines[i]);
        chosenSkews.push_back(skews[i]);
      }
    }
  }
  // The lines come out in the order they were picked, not from top to bottom. The caller's lists
  // are replaced even when too few were found.
  lines = std::move(chosenLines);
  skews = std::move(chosenSkews);
  if (lines.size() != lineCount) {
    code = kUnknown;
    return false;
  }
  // The totals cover all the candidate lines, including those that were not chosen.
  if (horizontal) {
    code = totalLeft > totalRight ? kUp : kDown;
  } else {
    code = totalLeft > totalRight ? kLeft : kRight;
  }
  // A line of another length makes the result false, but code keeps the orientation just found.
  return std::all_of(lines.begin(), lines.end(),
                     [&](const auto& line) { return line.size() == charCount; });
}

}  // namespace tavex::vel::xqpx::detection::detail
