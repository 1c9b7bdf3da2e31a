/*
 * Looks for the edges of a page around text lines that are already known. MRZSide::analyze checks
 * the image and the first line, planFor turns the resolution and the lines into search corridors,
 * and findOutline scans these with a callback that marks the edges. For a whole frame,
 * findBoundaryAroundZone straightens the pixels, runs analyze and maps the corners back. The
 * corridors scale with the character height expected at the given dpi, so a wrong dpi misplaces
 * them.
 */
#include "vel/machine_vision/detectors/mrz/mrz_side.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "vel/machine_vision/detectors/outline/difference_edges.h"

namespace tavex::vel::machine_vision {
namespace {

// Times the dpi this is the character height in pixels, 23.4 at 200 dpi.
constexpr float kCharacterInches = 0.117f;
constexpr float kPageAspect = 0.704f;
constexpr double kMaxLineDegrees = 30;
constexpr int kPeakExtentPercent = 94;
constexpr int kChoosePercent = 60;

// How far from the zone the sides are sought, in character heights.
struct Reach {
  double beside;
  double below;
  double toleranceDegrees;
};
// For level lines at 200 dpi the left corridor is 70 pixels wide without a top and 140 with one,
// but the wider search accepts half the angle.
constexpr Reach kReachWithoutTop = {3, 4.5, 6};
constexpr Reach kReachWithTop = {6, 6, 3};
// About 32.9 and 9.5 character heights: at 200 dpi the top is sought from 771 to 223 pixels above
// the first line.
constexpr double kFarthestTop = 5.5 / 0.167;
constexpr double kNearestTop = 0.75 * 2.12 / 0.167;

// The edges have one value per grid cell, so they are enlarged first. Where size and type stay the
// same, OpenCV writes into the existing buffer, and an upright frame that shares it changes too.
void setModifiedFrame(cv::Mat& image, const cv::Mat& edges) {
  cv::Mat enlarged;
  cv::resize(edges, enlarged, image.size());
  cv::cvtColor(enlarged, image, image.channels() == 3 ? cv::COLOR_GRAY2BGR : cv::COLOR_GRAY2BGRA);
}

}  // namespace

// Starts at y 10 and 30 with ends at 32 and 12 become 10 to 12 and 30 to 32, so a result may
// combine two input lines.
std::vector<LineEnds> inOrder(std::vector<LineEnds> lines) {
  for (const auto point : {&LineEnds::start, &LineEnds::end}) {
    std::vector<cv::Point2d> points;
    for (const LineEnds& line : lines) points.push_back(line.*point);
    std::ranges::sort(points, {}, &cv::Point2d::y);
    for (size_t i = 0; i < lines.size(); ++i) lines[i].*point = points[i];
  }
  return lines;
}

void MRZSideConfig::initialize(const Configuration& configuration, const std::wstring& prefix) {
  ContrastThreshold = configuration.getIntValue(prefix + L".ContrastThreshold");
  ToleranceRatio = configuration.getFloatValue(prefix + L".ToleranceRatio");
  support.read(configuration, prefix);
}

SideScanPlan MRZSide::planFor(cv::Size image, int dpi, const std::vector<LineEnds>& lines) const {
  const auto [start, end] = lines.front();
  const Reach& reach = m_mode.noTop ? kReachWithoutTop : kReachWithTop;
  const double character = static_cast<float>(dpi) * kCharacterInches;

  SideScanPlan plan;
  plan.frame = image;
  plan.step = finestStep(image);
  // The integer division drops a partial last cell: 1003 pixels at step 4 give 250 cells.
  plan.grid = m_mode.fullScale ? image / plan.step : roundedGrid(image, plan.step);
  // The divisor is above zero because analyze has rejected lines that do not run to the right.
  plan.slope = (end.y - start.y) / (end.x - start.x);
  plan.searchTop = !m_mode.noTop;
  // The default threshold of 50 gives a contrast of 33 in integers, and so a level of 222.
  const int level = 255 - edgeContrast();
  plan.settings = {.level_a = level,
                   .level_b = level,
                   .real_a = 4,
                   .peak_extent_percent = kPeakExtentPercent,
                   .secondary_extra_percent = 5,
                   .angle_window = 1,
                   .top_angle_tolerance = reach.toleranceDegrees,
                   .bottom_angle_tolerance = reach.toleranceDegrees,
                   .side_angle_tolerance = reach.toleranceDegrees,
                   .ratio_a = 0.45,
                   .ratio_b = 0.3,
                   .ratio_c = 0.4,
                   .ratio_d = 0.4};
  plan.halfWidth = numeric::truncate(character) / plan.step;
  plan.choosePercent = kChoosePercent;

  // What a character's height at a right angle to a slanted line adds to its offset.
  const double unit = character * std::hypot(1, plan.slope);
  const double left = plan.offsetThrough(Side::kLeft, start);
  const double right = plan.offsetThrough(Side::kRight, end);
  const double top = plan.offsetThrough(Side::kTop, start);
  const double bottom = plan.offsetThrough(Side::kBottom, lines.back().start);
  // The offsets pass through the middles of the characters. The bottom corridor therefore starts a
  // full character height lower, which clears the lower half of the text itself.
  plan.corridors = {
      .left = {left - reach.beside * unit, left},
      .right = {right + character, std::min(right + reach.beside * unit, image.width - 1.0)},
      .top = {top - kFarthestTop * unit, top - kNearestTop * unit},
      .bottom = {bottom + character, bottom + reach.below * unit}};
  return plan;
}

std::optional<DocumentOutline> MRZSide::analyze(cv::Mat& straightImage, int dpi,
                                                const std::vector<LineEnds>& lines) const {
  if (!isColorFrame(straightImage) || lines.empty()) return std::nullopt;
  const cv::Point2d run = lines.front().end - lines.front().start;
  // Written as a negation so that a NaN coordinate is rejected as well. A run of 100 pixels may
  // rise or fall by 57.
  if (!(run.x > 0 && std::abs(run.y) <= run.x * std::tan(numeric::radians(kMaxLineDegrees)))) {
    return std::nullopt;
  }

  const SideScanPlan plan = planFor(straightImage.size(), dpi, lines);
  const DifferenceEdges differences = {
      m_mode.fullScale ? CellColors::sampled(straightImage, plan.step, plan.step / 2)
                       : CellColors::reduced(straightImage, plan.step),
      {edgeContrast()}};
  cv::Mat leftEdges;
  const auto markEdges = [&](Side side, const CorridorRows& rows, cv::Mat& edges) {
    // This copies just the matrix header, so leftEdges also sees what the next call writes into
    // the same pixels.
    if (side == Side::kLeft) leftEdges = edges;
    return differences(side, rows, edges);
  };
  std::optional<DocumentOutline> outline =
      findOutline(plan, markEdges,
                  {.thresholds = m_config.support,
                   .support = {.unusedLastCells = 1},
                   .maxCornerError = cornerErrorOf(m_config.ToleranceRatio),
                   .aspect = m_mode.noTop ? kPageAspect : -1,
                   .fallbackMayLeaveFrame = m_mode.noTop});
  if (outline && m_mode.debugImage) setModifiedFrame(straightImage, leftEdges);
  return outline;
}

std::optional<DetectedDocumentBoundary> findBoundaryAroundZone(const MRZSide& search,
                                                               const cv::Mat& frame,
                                                               const StraightView& view, int dpi,
                                                               const std::vector<LineEnds>& lines) {
  cv::Mat straight = view.getStraightImage(frame);
  const std::optional<DocumentOutline> outline = search.analyze(straight, dpi, lines);
  if (!outline || outline->confidentCount() == 0) return std::nullopt;
  // These flags stay in the order of the straight image while the corners are reordered for the
  // frame, so flagOrder has to go with them.
  const PerSide<bool>& confident = outline->confident;
  return DetectedDocumentBoundary{
      DetectedDocumentBoundary::NOT_FOUND,
      view.outlineInFrame(outline->corners),
      {confident.left, confident.top, confident.right, confident.bottom},
      view.flagOrder()};
}

}  // namespace tavex::vel::machine_vision
