/*
 * Finds text lines from the standard deviation of gray levels: a steep rise in the smoothed
 * profile marks where text begins, a steep fall where it ends. run() takes rough rows from the
 * bottom band, then a common left edge, then exact rows there. It follows the top edges to the
 * right to learn how far the lines drift, and shifts the search for the right edge and its rows by
 * that. The steps read and overwrite lines_, so their order matters, and a step without pixels to
 * search leaves its fields as they were.
 */
#include "vel/mrz/Locator/line_search.h"

#include <algorithm>
#include <cstdlib>

#include "vel/mrz/Locator/measure.h"
#include "vel/mrz/Locator/mrz_locator.h"
#include "vel/mrz/Locator/profiles.h"

namespace tavex::vel::mrz {
namespace {

using Locator = MRZLocator;

// A single line ends where its texture drops below this share of its peak.
constexpr float kLineEndShare = 0.15f;
constexpr int kLeastWindow = 2;  // Pixels; a mean or a slope over fewer has no samples.

enum class Edge { kTop, kBottom };

// The double constant makes the sum double too; 12.5 gives 13.
int nearest(float pixels) { return truncateToPixels(pixels + 0.5); }
// The same with the sum in single precision, as the right edge has always been measured.
int nearestSingle(float pixels) { return truncateToPixels(pixels + 0.5f); }

class LineSearch {
 public:
  LineSearch(const cv::Mat& gray, const LineSearchRequest& request)
      : gray_(gray),
        lineCount_(request.lineCount),
        bandHeight_(nearest(request.bandHeight * request.vDpi)),
        searchWidth_(nearest(static_cast<float>(gray.cols) * Locator::searchWidthShare)),
        rightStripWidth_(nearestSingle(Locator::walkStep * 3 * request.hDpi)),
        columnWindow_(nearest(request.hDpi * Locator::columnWindow)),
        rightColumnWindow_(nearestSingle(request.hDpi * Locator::columnWindow)),
        rowSmoothWindow_(nearest(request.vDpi * Locator::rowSmoothWindow)),
        rowEdgeWindow_(nearest(request.vDpi * Locator::rowEdgeWindow)),
        walkStep_(nearest(request.hDpi * Locator::walkStep)) {}

  std::optional<FoundLines> run() {
    if (!isFeasible()) return std::nullopt;
    // Lines start as all-zero rectangles, and one that is still so later counts as not found.
    lines_.resize(lineCount_);
    RoughLeftEdgeRowSearch();
    LeftEdgeSearch();
    RefineLeftEdgeRows();
    if (!areLinesInside()) return std::nullopt;

    const std::optional<int> drift = largestDrift();
    if (!drift) return std::nullopt;

    // Copied now, because the steps for the right edge overwrite lines_. The width is still 0 at
    // this point.
    const cv::Rect firstStart = lines_.front();
    const cv::Rect lastStart = lines_.back();
    RightEdgeSearch(*drift);
    RefineRightEdgeRows(*drift);
    if (!areLinesInside()) return std::nullopt;

    // The box of a rising line has grown upwards, that of a falling one downwards.
    const cv::Rect& last = lines_.back();
    // A last line that began at row 500 with height 40 gives -10 if its top is now 490, and 6 if
    // the top stayed and the height is 46. If it grew both ways, the upward part decides.
    const int descent =
        last.y < lastStart.y ? last.y - lastStart.y : last.height - lastStart.height;
    return FoundLines{lines_, firstStart, descent};
  }

 private:
  // By whole division, rowEdgeWindow_ must be at least 8 and both column windows at least 4, so
  // that the smoothing windows cut from them keep two pixels. A resolution of 0 ends here. The
  // line count is bounded before lines_ is sized by it.
  bool isFeasible() const {
    return !gray_.empty() && lineCount_ > 0 && lineCount_ <= gray_.rows &&
           rowEdgeWindow_ / 4 >= kLeastWindow &&
           std::min(columnWindow_, rightColumnWindow_) / 2 >= kLeastWindow;
  }

  // The height may be negative after a refinement that found the bottom above the top; such a line
  // is rejected here too.
  bool areLinesInside() const {
    return std::ranges::all_of(lines_, [&](const cv::Rect& line) {
      return std::min({line.x, line.y, line.width, line.height}) >= 0 &&
             line.br().x <= gray_.cols && line.br().y <= gray_.rows;
    });
  }

  void RoughLeftEdgeRowSearch() {
    const cv::Rect band =
        ConstrainRectangle(gray_, {0, gray_.rows - bandHeight_, searchWidth_, bandHeight_});
    const Profile profile = CalculateRowStdDeviations(gray_, band, columnWindow_);
    if (profile.empty()) return;

    const Slopes slopes = CalculateStdDeviationSlopes(
        SmoothStdDeviations(profile, rowSmoothWindow_), rowSmoothWindow_ / 2);
    // Tops are sought first because the bottoms are matched to them. Both lists are indexed up to
    // lineCount_ and count rows from the top of the band.
    const std::vector<int> tops = FindMaxEdges(slopes, rowSmoothWindow_, lineCount_);
    const std::vector<int> bottoms = FindMinEdges(slopes, rowSmoothWindow_, tops);
    for (int i = 0; i < lineCount_; ++i) {
      lines_[i].y = band.y + tops[i];
      lines_[i].height = std::max(bottoms[i] - tops[i], 0);
    }
  }

  // Columns over the rows of all lines, moved down by `drift`.
  cv::Rect columnStrip(int x, int width, int drift) const {
    // With a first top of 400, a last bottom of 500 and a drift of 8, the strip covers rows 408 to
    // 508, as far as the image reaches.
    const int top = lines_.front().y;
    return ConstrainRectangle(gray_, {x, top + drift, width, lines_.back().br().y - top});
  }

  Profile smoothedColumns(const cv::Rect& strip, int window) const {
    return SmoothStdDeviations(CalculateColumnStdDeviations(gray_, strip), window / 2);
  }

  // Level at both ends, where the document's own border may show.
  static Slopes columnSlopes(const Profile& columns, int window, int distance) {
    Slopes slopes = CalculateStdDeviationSlopes(columns, distance);
    // A window of 60 flattens 6 columns at either end. The limit keeps the fill inside a short
    // profile.
    const size_t margin = std::min<size_t>(window / 10, slopes.size());
    std::fill_n(slopes.begin(), margin, 0.0f);
    std::fill_n(slopes.rbegin(), margin, 0.0f);
    return slopes;
  }

  // All lines share one left edge, the strongest rise over their joint rows. The strip starts at
  // column 0, so the index needs no offset.
  void LeftEdgeSearch() {
    const cv::Rect strip = columnStrip(0, searchWidth_, 0);
    if (strip.empty()) return;
    const Slopes slopes = columnSlopes(smoothedColumns(strip, columnWindow_), columnWindow_,
                                       std::max(columnWindow_ / 4, kLeastWindow));
    const int left = FindMaxEdges(slopes, 0, 1).front();
    for (cv::Rect& line : lines_) line.x = left;
  }

  // Several lines end at the steepest fall of their joint texture, a single one at its last column
  // with enough texture. The index counts from the strip: a strip at 900, an end of 60 and a left
  // edge of 40 give a width of 920.
  void RightEdgeSearch(int drift) {
    const cv::Rect strip = columnStrip(gray_.cols - rightStripWidth_, rightStripWidth_, drift);
    if (strip.empty()) return;
    const Profile columns = smoothedColumns(strip, rightColumnWindow_);
    const int end =
        lineCount_ > 1
            ? FindMinEdge(columnSlopes(columns, rightColumnWindow_, rightColumnWindow_ / 4))
            : lastTexturedColumn(columns);
    for (cv::Rect& line : lines_) line.width = strip.x + end - line.x;
  }

  // With a peak of 40 the limit is about 6, and the scan from the right stops at the first column
  // above it. It stops at column 0 at the latest, also when the profile is flat at zero.
  static int lastTexturedColumn(const Profile& columns) {
    const float least = kLineEndShare * static_cast<float>(std::ranges::max(columns));
    int column = static_cast<int>(columns.size()) - 1;
    while (column > 0 && static_cast<float>(columns[column]) <= least) --column;
    return column;
  }

  // The row of the edge near `y`, over one step from `x`.
  int RefineRowEdge(int x, Edge edge, int y) const {
    const int window = rowEdgeWindow_;
    // Reaches one window above and below `y`: for row 100 and a window of 20, rows 80 to 120. Near
    // the border the strip may be cut, which is why the result is counted from strip.y and not
    // from `y - window`.
    const cv::Rect strip = ConstrainRectangle(gray_, {x, y - window, walkStep_, 2 * window});
    const Profile rows =
        SmoothStdDeviations(CalculateRowStdDeviations(gray_, strip, walkStep_ / 2), window / 4);
    const Slopes slopes = CalculateStdDeviationSlopes(rows, std::max(window / 8, kLeastWindow));
    return strip.y +
           (edge == Edge::kTop ? FindMaxEdges(slopes, window, 1).front() : FindMinEdge(slopes));
  }

  void RefineLeftEdgeRows() {
    for (cv::Rect& line : lines_) {
      // The bottom comes first, since br() depends on line.y and would move with the new top.
      const int bottom = RefineRowEdge(line.x, Edge::kBottom, line.br().y);
      line.y = RefineRowEdge(line.x, Edge::kTop, line.y);
      line.height = bottom - line.y;
    }
  }

  // Looks one step left of the right edge, at the rows moved by the drift. The box may only grow:
  // rows 500 to 540 at the left and 508 to 548 at the right give 500 to 548, so both ends are
  // covered.
  void RefineRightEdgeRows(int drift) {
    for (cv::Rect& line : lines_) {
      const int x = line.br().x - walkStep_;
      const int bottom =
          std::max(line.br().y, RefineRowEdge(x, Edge::kBottom, line.br().y + drift));
      line.y = std::min(line.y, RefineRowEdge(x, Edge::kTop, line.y + drift));
      line.height = bottom - line.y;
    }
  }

  // How far the line's top edge has moved down by the right of the image; nothing if it jumps.
  std::optional<int> WalkRow(const cv::Rect& line) const {
    int y = line.y;
    // Each search starts from the row found in the step before, so a slope can add up while single
    // steps stay small.
    for (int x = line.x; x + 2 * walkStep_ <= gray_.cols; x += walkStep_) {
      const int next = RefineRowEdge(x, Edge::kTop, y);
      // With a window of 20, a move of more than 10 rows in one step means that the edge was lost.
      if (std::abs(next - y) > rowEdgeWindow_ / 2) return std::nullopt;
      y = next;
    }
    return y - line.y;
  }

  std::optional<int> largestDrift() const {
    int largest = 0;
    for (const cv::Rect& line : lines_) {
      const std::optional<int> drift = WalkRow(line);
      if (!drift || line == cv::Rect()) return std::nullopt;
      // Compared by size but kept with its sign: of -6 and 4, -6 remains.
      if (std::abs(*drift) > std::abs(largest)) largest = *drift;
    }
    return largest;
  }

  // A reference, so the image must outlive the search.
  const cv::Mat& gray_;
  const int lineCount_;
  // Pixels.
  const int bandHeight_;
  const int searchWidth_;
  const int rightStripWidth_;
  const int columnWindow_;
  const int rightColumnWindow_;
  const int rowSmoothWindow_;
  const int rowEdgeWindow_;
  const int walkStep_;

  std::vector<cv::Rect> lines_;
};

}  // namespace

std::optional<FoundLines> searchLines(const cv::Mat& gray, const LineSearchRequest& request) {
  return LineSearch(gray, request).run();
}

}  // namespace tavex::vel::mrz
