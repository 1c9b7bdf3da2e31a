// The MRZ detector's own zone search: connected components of three adaptive binarisations as
// character boxes, grouped into lines, lines with filler marks kept and matched to a layout.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/detail/connected_components.h"
#include "vel/xqpx/detection/MrzDetector/lines.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using machine_vision_UTIL::Lines;

// Character sizes in pixels, times the size factor.
constexpr int kLeastCharacterPixels = 22;
constexpr int kGreatestCharacterPixels = 220;
// A character may be this much wider than high and still stand upright.
constexpr double kUprightWidthRatio = 1.3;

// Arguments for one adaptive threshold: a pixel counts as ink when it is darker than the mean of
// its blockSize square by at least `constant`. OpenCV requires blockSize to be odd and greater
// than 1.
struct Binarisation {
  int blockSize;
  double constant;
};
// Tried in this order, and the first pass that leads to a layout ends the search.
constexpr Binarisation kBinarisations[] = {{47, 27}, {23, 32}, {45, 65}};

// Lines this much shorter or longer than the layouts may still be zone lines.
constexpr int kShorterLineBoxes = 9;
constexpr int kLongerLineBoxes = 2;
// A layout whose line length is this far from the longest line's is a poor fit.
constexpr int kLineLengthSlack = 4;
// Neighbouring boxes of two lines side by side lie this many box sizes apart at most.
constexpr double kCloseBoxSizes = 3.5;

[[noreturn]] void unequalLayouts() {
  throw std::runtime_error("MRZLines and MRZCharacters must have the same size.");
}

void sortAlong(std::vector<cv::Rect>& line, bool horizontal) {
  std::sort(line.begin(), line.end(), [horizontal](const cv::Rect& a, const cv::Rect& b) {
    return horizontal ? a.x < b.x : a.y < b.y;
  });
}

}  // namespace

// Each pass is a full attempt: binarise, box the components, group them into lines, count
// chevrons, fit a layout. A pass that runs dry at one of these stages gives way to the next. On
// failure the result is a default Mrz, and layoutIndex then holds either the caller's value or -1,
// so it means something only beside a found zone.
Mrz MrzDetectorDetail::detectMrz(const cv::Mat& image, const std::vector<int>& lines,
                                 const std::vector<int>& characters, int& layoutIndex,
                                 bool horizontalOnly) {
  if (lines.size() != characters.size()) unequalLayouts();
  const int minSize = static_cast<int>(kLeastCharacterPixels * sizeFactor);
  const int maxSize = static_cast<int>(kGreatestCharacterPixels * sizeFactor);
  const int maxArea = maxSize * maxSize;
  // The cast comes before the subtraction so that a minimum below 9 clamps to 0. A minimum of 30
  // and a maximum of 44 accept lines of 21 to 46 boxes.
  const int low = std::max<int64_t>(0, static_cast<int64_t>(minCharacters) - kShorterLineBoxes);
  const int high = static_cast<int>(maxCharacters) + kLongerLineBoxes;

  for (const Binarisation& pass : kBinarisations) {
    cv::Mat binary;
    // The inverted threshold makes dark print 255 and the ground 0, the polarity that the chevron
    // count works on.
    cv::adaptiveThreshold(image, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                          pass.blockSize, pass.constant);
    std::vector<cv::Rect> horizontalRects, verticalRects;
    getValidRects(binary, minSize, maxSize, maxArea, horizontalOnly, horizontalRects,
                  verticalRects);
    auto rows = Lines::clusterLines(horizontalRects, true);
    auto columns = Lines::clusterLines(verticalRects, false);
    const auto countWithin = [&](const auto& found) {
      return std::count_if(found.begin(), found.end(), [&](const auto& line) {
        const int n = static_cast<int>(line.size());
        return low < n && n < high;
      });
    };
    // The direction with more lines of plausible length wins the whole pass; rows and columns are
    // never mixed. A tie goes to the columns.
    const bool horizontal = countWithin(rows) > countWithin(columns);
    std::vector<std::vector<cv::Rect>> kept;
    for (auto& line : horizontal ? rows : columns) {
      const int n = static_cast<int>(line.size());
      if (n < low || n > high) continue;
      // Reading order matters later: twoLinesClose walks two lines in step and would compare
      // unrelated boxes if they were unsorted.
      sortAlong(line, horizontal);
      kept.push_back(std::move(line));
    }
    if (kept.empty()) continue;

    std::vector<double> skews;
    std::vector<LineRecord> records;
    // Shared by the calls below, so the orientation ends up as that of the line with the most
    // chevrons. It restarts at 0 in each pass, so a pass that returns a zone has set the
    // orientation from its own lines.
    int bestCount = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
      skews.push_back(Lines::estimateSkews(kept[i], horizontal));
      records.push_back(
          {static_cast<int>(i),
           orientation.containChevron(binary, kept[i], horizontal, skews[i], bestCount)});
    }
    // Sorting moves only the records; `index` still leads to the matching entries of `kept` and
    // `skews`. The zone's lines therefore come out by rising chevron count, not by their position
    // in the frame.
    std::stable_sort(records.begin(), records.end(), [](const LineRecord& a, const LineRecord& b) {
      return a.chevrons < b.chevrons;
    });
    std::vector<MrzLine> mrzLines;
    std::vector<double> mrzSkews;
    for (const LineRecord& record : records) {
      if (record.chevrons <= 0) continue;
      mrzLines.emplace_back(kept[record.index], horizontal);
      mrzSkews.push_back(skews[record.index]);
    }
    if (mrzLines.empty()) continue;
    // May append lines and their slopes to mrzLines and mrzSkews, which is why the mean slope is
    // taken only afterwards.
    layoutIndex =
        findBestMRZSpec(kept, skews, records, mrzLines, mrzSkews, lines, characters, horizontal);
    if (layoutIndex == -1) continue;
    const double meanSkew = std::accumulate(mrzSkews.begin(), mrzSkews.end(), 0.0) /
                            static_cast<double>(mrzSkews.size());
    return Mrz(mrzLines, meanSkew);
  }
  return Mrz();
}

void MrzDetectorDetail::getValidRects(const cv::Mat& binary, int minSize, int maxSize, int maxArea,
                                      bool horizontalOnly, std::vector<cv::Rect>& horizontalRects,
                                      std::vector<cv::Rect>& verticalRects) const {
  const xqpx::detail::ImageRuns runs = xqpx::detail::findAllRuns(binary);
  xqpx::detail::UnionFind sets = xqpx::detail::labelRuns(runs, false);
  for (const auto& component : xqpx::detail::buildConnectedComponents(sets, runs, false)) {
    const int width = component.right - component.left;
    const int height = component.bottom - component.top;
    // The area limit lets one side exceed maxSize. At a size factor of 1, a box 240 wide and 200
    // high covers 48000 pixels, under the limit of 48400, and can still join the rows because only
    // its height is held to 220.
    if (width < minSize || height < minSize || width * height > maxArea) continue;
    // The shorter side over the longer, so one threshold serves upright and sideways characters
    // alike.
    const double aspect =
        std::min(static_cast<double>(height) / width, static_cast<double>(width) / height);
    if (aspect < config.MinAspectRatio) continue;
    const cv::Rect box(component.left, component.top, width, height);
    // The two tests overlap on purpose: a nearly square box such as 30 by 30 enters both lists,
    // and the line vote settles the direction later. One 24 wide and 40 high fits only the rows,
    // as 1.3 * 24 is less than 40.
    if (height <= maxSize && kUprightWidthRatio * height >= width) horizontalRects.push_back(box);
    if (!horizontalOnly && width <= maxSize && kUprightWidthRatio * width >= height) {
      verticalRects.push_back(box);
    }
  }
}

// Walks both lines in step and tolerates a number of distant pairs that grows with their
// difference in length. Lines of 30 and 28 boxes may have four such pairs, and the fifth rejects
// them; lines of equal length may have none. For a box 20 by 30, distant means more than 105
// pixels between top-left corners. An empty line counts as close to any other.
bool MrzDetectorDetail::twoLinesClose(const std::vector<cv::Rect>& lineA,
                                      const std::vector<cv::Rect>& lineB) {
  const int sizeA = static_cast<int>(lineA.size()), sizeB = static_cast<int>(lineB.size());
  int allowance = 2 * std::abs(sizeA - sizeB);
  int j = 0;
  // One comparison per box of A; boxes left after B is used up cost nothing.
  for (const cv::Rect& a : lineA) {
    if (j >= sizeB) break;
    const double distance = cv::norm(a.tl() - lineB[j].tl());
    if (distance > kCloseBoxSizes * std::max(a.width, a.height)) {
      // j stays put, so the next box of A is tried against the same box of B; this is how a
      // surplus box in A is skipped.
      --allowance;
    } else {
      ++j;
    }
    if (allowance < 0) return false;
  }
  return true;
}

// Returns an index into `lines` and `characters`, or -1 when there are no layouts. The line count
// decides first, then the total number of boxes, but a poor match in line length overrides both.
int MrzDetectorDetail::findBestMRZSpec(const std::vector<std::vector<cv::Rect>>& candidateLines,
                                       const std::vector<double>& skews,
                                       const std::vector<LineRecord>& records,
                                       std::vector<MrzLine>& mrzLines,
                                       std::vector<double>& mrzSkews, const std::vector<int>& lines,
                                       const std::vector<int>& characters, bool horizontal) {
  if (lines.size() != characters.size()) unequalLayouts();
  if (lines.empty()) return -1;
  int total = 0, longest = 0;
  for (const MrzLine& line : mrzLines) {
    total += static_cast<int>(line.Size());
    longest = std::max(longest, static_cast<int>(line.Size()));
  }
  const int found = static_cast<int>(mrzLines.size());
  struct Entry {
    int layout;
    int cost;
  };
  std::vector<Entry> entries;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Positive when boxes are missing against the layout, negative when there are too many; the
    // comparison uses only the size of the gap.
    entries.push_back({static_cast<int>(i), characters[i] * lines[i] - total});
  }
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    const int lineGapA = std::abs(found - lines[a.layout]),
              lineGapB = std::abs(found - lines[b.layout]);
    if (lineGapA != lineGapB) return lineGapA < lineGapB;
    return std::abs(a.cost) < std::abs(b.cost);
  });
  int chosen = entries.front().layout;
  // Guards against a missed line misleading the totals. With layouts of 2 by 36 and 2 by 44 and a
  // single line of 44 boxes found, the costs are 28 and 44, so 2 by 36 leads. Its length is 8 off,
  // more than 4, and sorting by length picks 2 by 44.
  if (std::abs(characters[chosen] - longest) > kLineLengthSlack) {
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      return std::abs(longest - characters[a.layout]) < std::abs(longest - characters[b.layout]);
    });
    chosen = entries.front().layout;
  }
  if (found > 0 && found < lines[chosen]) {
    // Each close candidate joins once, however many zone lines it runs beside.
    std::vector<bool> appended(candidateLines.size(), false);
    // Bounded by the count before appending, so an added line does not draw in further ones. The
    // element is looked up afresh for each record because emplace_back may move the vector's
    // contents.
    for (int i = 0; i < found; ++i) {
      for (const LineRecord& record : records) {
        // Lines with chevrons are already in mrzLines; only those without are candidates here.
        if (record.chevrons != 0 || appended[record.index]) continue;
        if (!twoLinesClose(mrzLines[i].Rects(), candidateLines[record.index])) continue;
        appended[record.index] = true;
        mrzLines.emplace_back(candidateLines[record.index], horizontal);
        mrzSkews.push_back(skews[record.index]);
      }
    }
  }
  return chosen;
}

int MrzDetectorDetail::estimateDPI(Mrz& mrz) {
  estimatedDpi = 0;
  double sum = 0;
  int boxes = 0;
  for (const MrzLine& line : mrz.Lines()) {
    for (const cv::Rect& box : line.Rects()) {
      // In a column the characters lie on their side, so their height runs along x.
      sum += mrz.IsHorizontal() ? box.height : box.width;
      ++boxes;
    }
  }
  if (boxes == 0) return 0;
  const double mean = sum / boxes;
  // The quotient is cut to a whole number before the working scale is divided out, so 209.7 enters
  // that division as 209.
  estimatedDpi = static_cast<int>(static_cast<int>(mean / config.CharacterHeight) / workingScale);
  return estimatedDpi;
}

}  // namespace tavex::vel::xqpx::detection::detail
