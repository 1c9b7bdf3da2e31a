// Thinning of line candidate lists, and the small geometry that the clustering relies on.
#include <algorithm>
#include <array>
#include <cmath>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"
#include "vel/xqpx/detection/quadrilateral_geometry.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr int kAngleBins = 181;   // whole degrees 0 to 180
constexpr int kWindowWidth = 10;  // degrees of one selection window
constexpr int kWindowStep = 5;
// The determinants compared with this are cross products of unnormalised direction vectors, so the
// bound is in squared pixels and is not a sine.
constexpr double kParallel = 1e-6;
constexpr float kSameCrossing = 1.0f;  // pixels

// Truncates, so 37.9 falls in bin 37 and only an angle of exactly 180 reaches bin 180. The result
// indexes an array unchecked, so the angle must lie in [0, 180], as the acos in the NormFormLine
// constructor gives it.
int angleBin(const NormFormLine& line) { return static_cast<int>(line.angle); }

// Keeps the lines heavier than a sixth of `strongest`, in order.
void keepAboveSixth(std::vector<NormFormLine>& lines, float strongest) {
  // The comparison is strict: with a strongest weight of 600, a line of 100 goes and one of 101
  // stays. The negated form also drops a weight that is not a number.
  std::erase_if(lines,
                [strongest](const NormFormLine& line) { return !(line.weight > strongest / 6); });
}

// Cuts the tail without looking at weights, so the list must already run from heaviest to
// lightest.
void keepStrongest(std::vector<NormFormLine>& lines) {
  if (lines.size() > static_cast<size_t>(ColorLineSegmentaton::MAXNUMLINES)) {
    lines.resize(ColorLineSegmentaton::MAXNUMLINES);
  }
}

// The ranges of busy angle bins, a bin being busy when it holds more than its share of lines.
std::vector<std::pair<int, int>> busyRanges(const std::vector<NormFormLine>& lines) {
  std::array<int, kAngleBins> counts{};
  for (const NormFormLine& line : lines) ++counts[angleBin(line)];
  std::array<double, kAngleBins> busy{};
  for (int bin = 0; bin < kAngleBins; ++bin) {
    // With fewer than 181 lines the share is below one and a single line makes its bin busy; with
    // 362 lines the share is 2 and a bin needs three.
    busy[bin] = counts[bin] > static_cast<double>(lines.size()) / 181.0 ? 1.0 : 0.0;
  }
  // Starting from a copy gives the first and last bins, which lack a neighbour on one side, their
  // unsmoothed value.
  std::array<double, kAngleBins> smoothed = busy;
  for (int bin = 1; bin < kAngleBins - 1; ++bin) {
    // Only zero or non-zero matters below, so this widens each busy run by a bin on either side.
    // Busy bins 10 and 13 merge into one range 9 to 14, while 10 and 14 stay apart because bin 12
    // remains zero.
    smoothed[bin] = (busy[bin - 1] + busy[bin] + busy[bin + 1]) / 3;
  }
  std::vector<std::pair<int, int>> ranges;
  int start = -1;
  for (int bin = 0; bin < kAngleBins; ++bin) {
    if (start < 0) {
      // Refusing to open a range at the last bin loses nothing: if that bin is busy, smoothing has
      // made the one before it non-zero and the range is already open.
      if (smoothed[bin] > 0 && bin < kAngleBins - 1) start = bin;
    } else if (smoothed[bin] == 0) {
      ranges.emplace_back(start, bin - 1);
      start = -1;
    }
  }
  if (start >= 0) ranges.emplace_back(start, kAngleBins - 1);
  return ranges;
}

}  // namespace

void ColorLineSegmentaton::pruneLines(std::vector<NormFormLine>& lines, int pruneMethod) {
  // All three methods rely on this order: they cut the list from its tail, and B and C also read
  // the greatest weight from the front.
  std::sort(lines.begin(), lines.end(),
            [](const NormFormLine& a, const NormFormLine& b) { return a.weight > b.weight; });
  if (pruneMethod == 0) {
    pruneLinesA(lines);
  } else if (pruneMethod == 1) {
    pruneLinesB(lines);
  } else {
    pruneLinesC(lines);
  }
}

void ColorLineSegmentaton::pruneLinesA(std::vector<NormFormLine>& lines) { keepStrongest(lines); }

void ColorLineSegmentaton::pruneLinesB(std::vector<NormFormLine>& lines) {
  if (lines.empty()) return;
  keepAboveSixth(lines, lines.front().weight);
  keepStrongest(lines);
}

void ColorLineSegmentaton::pruneLinesC(std::vector<NormFormLine>& lines) {
  if (lines.empty()) return;
  // An ordered set of indices into the sorted list: a line picked by several windows counts once,
  // and walking the set later yields the lines still in descending weight.
  std::set<int> selected;
  for (const auto& [start, end] : busyRanges(lines)) {
    std::vector<int> group;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int bin = angleBin(lines[i]);
      if (start <= bin && bin <= end) group.push_back(static_cast<int>(i));
    }
    // Small groups are kept whole; the thinning by position is only for crowded directions.
    if (group.size() <= static_cast<size_t>(MAXGROUPSIZEC)) {
      selected.insert(group.begin(), group.end());
    } else if (end - start <= kWindowWidth) {
      selectLines(start, end, group, lines, selected);
    } else {
      // Windows overlap by half, and a line survives if any window selects it. The range 20 to 37
      // gives the windows 20-30, 25-35, 30-37 and 35-37.
      for (int window = start; window < end; window += kWindowStep) {
        selectLines(window, std::min(end, window + kWindowWidth), group, lines, selected);
      }
    }
  }
  // The heaviest of all lines sets the bar, even if the window selection has dropped that line.
  const float strongest = lines.front().weight;
  std::vector<NormFormLine> kept;
  for (const int index : selected) kept.push_back(std::move(lines[index]));
  keepAboveSixth(kept, strongest);
  keepStrongest(kept);
  lines = std::move(kept);
}

void ColorLineSegmentaton::selectLines(int lowAngle, int highAngle, const std::vector<int>& indices,
                                       const std::vector<NormFormLine>& lines,
                                       std::set<int>& selected) {
  std::vector<int> window;
  for (const int index : indices) {
    const float angle = lines[index].angle;
    if (lowAngle <= angle && angle <= highAngle) window.push_back(index);
  }
  if (window.empty()) return;
  const int middle = (lowAngle + highAngle) / 2;
  // The line nearest the middle angle lends its normal to the whole window. On a tie the earlier
  // index wins, which is the heavier line when called from pruneLinesC().
  int reference = window.front();
  for (const int index : window) {
    if (std::abs(lines[index].angle - middle) < std::abs(lines[reference].angle - middle)) {
      reference = index;
    }
  }
  const cv::Point2f normal = lines[reference].footPoint / lines[reference].rho;
  std::vector<std::pair<float, int>> positions;
  // Projecting each foot point on the shared normal orders the nearly parallel lines by their
  // position across the image.
  for (const int index : window) positions.emplace_back(lines[index].footPoint.dot(normal), index);
  std::sort(positions.begin(), positions.end());
  // The outer thirds along the normal stay; the middle third goes.
  const size_t third = positions.size() / 3;
  // Seven lines give a third of 2, so positions 0, 1, 4, 5 and 6 stay. With one or two lines the
  // third is 0 and all stay.
  for (size_t k = 0; k < positions.size(); ++k) {
    if (k < third || k >= 2 * third) selected.insert(positions[k].second);
  }
}

// Crosses the unbounded line through p1 and p2 with the segment p3 to p4; only the position t on
// the segment is range-checked. Returns 0 for no crossing, 1 for one at an end of the segment and
// 2 for one inside, and leaves `crossing` untouched on 0.
int ColorLineSegmentaton::testInterSection(const cv::Point2f& p1, const cv::Point2f& p2,
                                           const cv::Point2f& p3, const cv::Point2f& p4,
                                           cv::Point2f& crossing) {
  const double d = static_cast<double>(p4.y - p3.y) * (p2.x - p1.x) -
                   static_cast<double>(p4.x - p3.x) * (p2.y - p1.y);
  if (std::abs(d) <= kParallel) return 0;
  const double t = (static_cast<double>(p2.x - p1.x) * (p1.y - p3.y) -
                    static_cast<double>(p2.y - p1.y) * (p1.x - p3.x)) /
                   d;
  if (t < 0 || t > 1) return 0;
  crossing = p3 + static_cast<float>(t) * (p4 - p3);
  return (t > 1e-6 && t < 0.999999) ? 2 : 1;
}

void ColorLineSegmentaton::intersectionPoints(const cv::Vec4f& segment, const cv::Size& size,
                                              cv::Point2f& first, cv::Point2f& second) {
  const auto width = static_cast<float>(size.width);
  const auto height = static_cast<float>(size.height);
  const cv::Point2f corners[] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
  const double gx = segment[2] - segment[0];
  const double gy = segment[3] - segment[1];
  std::vector<cv::Point2f> found;
  for (int k = 0; k < 4; ++k) {
    const cv::Point2f corner = corners[k];
    const cv::Point2f edge = corners[(k + 1) % 4] - corner;
    const double d = edge.y * gx - edge.x * gy;
    if (std::abs(d) <= kParallel) continue;
    // The position along this border edge, 0 at its first corner and 1 at the next. The segment
    // only supplies a point and a direction, so its own ends do not limit the crossing.
    const double s = ((segment[1] - corner.y) * gx - (segment[0] - corner.x) * gy) / d;
    if (s < 0 || s > 1) continue;
    const cv::Point2f point = corner + static_cast<float>(s) * edge;
    // A line through a corner meets two edges there. The diagonal of a square image would
    // otherwise yield four points and fail the test for exactly two below.
    const bool seen = std::any_of(found.begin(), found.end(), [point](cv::Point2f other) {
      return cv::norm(point - other) <= kSameCrossing;
    });
    if (!seen) found.push_back(point);
  }
  // Otherwise the outputs keep what the caller put in them, as when the line misses the image or
  // only touches a corner.
  if (found.size() == 2) {
    first = found[0];
    second = found[1];
  }
}

void ColorLineSegmentaton::convertoFourPoints(const std::vector<cv::Vec3f>& houghLines,
                                              std::vector<float>& votes,
                                              std::vector<cv::Vec4f>& segments) {
  // Writes by index without growing the outputs, so the caller must size `votes` and `segments` to
  // at least the number of Hough lines.
  for (size_t i = 0; i < houghLines.size(); ++i) {
    segments[i] = longSegment(houghLines[i]);
    votes[i] = houghLines[i][2];
  }
}

void ColorLineSegmentaton::convertoFourPointsB(const std::vector<cv::Vec3f>& houghLines,
                                               const cv::Mat& image, std::vector<float>& votes,
                                               std::vector<cv::Vec4f>& segments) {
  for (size_t i = 0; i < houghLines.size(); ++i) {
    // Zeroed because intersectionPoints() may leave them alone; a line that misses the image then
    // becomes a segment of four zeros.
    cv::Point2f first(0, 0);
    cv::Point2f second(0, 0);
    intersectionPoints(longSegment(houghLines[i]), image.size(), first, second);
    // The end nearer the origin first; on a tie the second found.
    if (cv::norm(first) < cv::norm(second)) {
      segments[i] = cv::Vec4f(first.x, first.y, second.x, second.y);
    } else {
      segments[i] = cv::Vec4f(second.x, second.y, first.x, first.y);
    }
    votes[i] = houghLines[i][2];
  }
}

bool ColorLineSegmentaton::isInConvexPolygon(const cv::Point2f& point,
                                             const std::vector<cv::Point2f>& polygon) {
  // The qualifier selects the free function; the bare name would find this member and recurse.
  return detection::isInConvexPolygon(point, polygon);
}

int ColorLineSegmentaton::countWhitePixels(const cv::Mat& mask,
                                           const std::vector<cv::Point2f>& polygon) {
  return detection::countWhitePixels(mask, polygon);
}

}  // namespace tavex::vel::xqpx::detection::detail
