/*
 * Turns the lines of a machine-readable zone, found as character boxes or read by an engine, into
 * one ZoneGeometry, and projects the passport page around two such lines. Both builders collect
 * corners and the longest line in the frame, widen the lines' bounds by a margin and take the line
 * ends in the straight image. They even out the two lines before ordering them, because the
 * evening refers to a line by its index.
 */
#include "vel/machine_vision/detectors/mrz/zone_geometry.h"

#include <cmath>
#include <numbers>

#include "vel/machine_vision/geometry/image_ops.h"
#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr double kPageWidthInches = 4.921;
constexpr double kPageHeightInches = 3.465;
constexpr double kLostLengthShare = 0.05;  // A line this much shorter has lost characters.

// From `least` to `most`, both cut off to whole pixels of the frame.
cv::Rect regionBetween(cv::Point2d least, cv::Point2d most, cv::Size frame) {
  const auto inFrame = [&](cv::Point2d point) {
    const cv::Point pixel = truncated(point);
    // The frame needs at least one pixel, since std::clamp must not get a lower limit above its
    // upper one. The rectangle leaves out its second point, so in a frame 640 wide a region that
    // reaches x = 700 ends before column 639.
    return cv::Point(std::clamp(pixel.x, 0, frame.width - 1),
                     std::clamp(pixel.y, 0, frame.height - 1));
  };
  return {inFrame(least), inFrame(most)};
}

// From the first box's top left, clockwise around the line.
std::vector<cv::Point2d> cornersOfLine(const TextLine& line, bool horizontal) {
  const cv::Rect2d first = line.front();
  const cv::Rect2d last = line.back();
  const cv::Rect2d& upperRight = horizontal ? last : first;
  const cv::Rect2d& lowerLeft = horizontal ? first : last;
  return {
      first.tl(), {upperRight.br().x, upperRight.y}, last.br(), {lowerLeft.x, lowerLeft.br().y}};
}

}  // namespace

ZoneGeometry geometryOfBoxes(const std::vector<TextLine>& lines, MrzDocumentTop top, double scale,
                             float marginInHeights, cv::Size frame) {
  const bool horizontal = hasLevelLines(top);
  const StraightView view(top, frame);
  ZoneGeometry zone;
  zone.top = top;
  cv::Rect bounds;
  int tallest = 0;
  size_t referenceLine = 0;
  for (const TextLine& line : lines) {
    bounds |= boundsOf(line);
    for (const cv::Rect& box : line) tallest = std::max(tallest, box.height);
    if (line.size() > zone.longestLine) {
      zone.longestLine = line.size();
      // The index is the one this line gets when it is pushed below. Without a line of 40
      // characters the first stays the reference: 30 and 38 give 0, 41 and 44 give 1.
      if (line.size() >= kWholeLineChars) referenceLine = zone.lines.size();
    }

    std::vector<cv::Point2d> corners = cornersOfLine(line, horizontal);
    for (cv::Point2d& corner : corners) corner /= scale;
    // Corners 0 and 3 bound the left end of a horizontal line, corners 0 and 1 the upper end of a
    // vertical one; their midpoint is the start.
    zone.lines.push_back({view.fromFrame((corners[0] + corners[horizontal ? 3 : 1]) / 2),
                          view.fromFrame((corners[2] + corners[horizontal ? 1 : 3]) / 2)});
    zone.lineCorners.push_back(std::move(corners));
  }
  if (isMirrored(top)) std::ranges::reverse(zone.lineCorners);

  const double reach = numeric::truncate(static_cast<float>(tallest) * marginInHeights);
  const cv::Point2d margin = horizontal ? cv::Point2d(0, reach) : cv::Point2d(reach, 0);
  zone.region = regionBetween((cv::Point2d(bounds.tl()) - margin) / scale,
                              (cv::Point2d(bounds.br()) + margin) / scale, frame);
  trimStartAndEnd(zone.longestLine, zone.lines, referenceLine);
  zone.lines = inOrder(std::move(zone.lines));
  return zone;
}

ZoneGeometry geometryOfReading(const EngineZone& reading, cv::Point2d margin, cv::Size frame) {
  ZoneGeometry zone;
  zone.top = reading.top;
  std::vector<cv::Point> corners;
  for (const EngineZone::Line& line : reading.lines) {
    zone.longestLine = std::max(zone.longestLine, line.text.size());
    zone.lineCorners.push_back(line.corners);
    for (const cv::Point2d& corner : line.corners) corners.push_back(truncated(corner));
  }
  const cv::Rect2d bounds = spanOf(corners);
  zone.region = regionBetween(bounds.tl() - margin, bounds.br() + margin, frame);
  zone.lines = reading.straightLines(StraightView(reading.top, frame));
  trimStartAndEnd(zone.longestLine, zone.lines, 0);
  zone.lines = inOrder(std::move(zone.lines));
  return zone;
}

void trimStartAndEnd(size_t characters, std::vector<LineEnds>& lines, size_t referenceLine) {
  if (lines.size() != 2) return;
  if (characters > 0 && characters < NUM_CHARS_IN_PASSPORT) {
    LineEnds& first = lines.front();
    // With 40 characters, 44 / 40 - 1 = 0.1 is missing, so each end moves out by 5% and a line of
    // 400 pixels becomes 440.
    const double missing = NUM_CHARS_IN_PASSPORT / static_cast<double>(characters) - 1;
    const cv::Point2d extension = (first.end - first.start) * (missing / 2);
    first = {first.start - extension, first.end + extension};
  }

  const LineEnds& reference = lines[referenceLine];
  LineEnds& other = lines[1 - referenceLine];
  const cv::Point2d run = reference.end - reference.start;
  const double length = cv::norm(run);
  // The first line is already lengthened here: with it as the reference, 400 against 440 is 9%
  // short, so the other is stretched too. A longer line gives a negative share and stays.
  if (length > 0 && 1 - cv::norm(other.end - other.start) / length >= kLostLengthShare) {
    const cv::Point2d toMiddle = (other.start + other.end) / 2 - reference.start;
    // Taking away the part along the run leaves the distance across it. For a reference from (0,
    // 100) to (400, 100) and a line whose middle is (165, 131), the shift is (0, 31), so that line
    // becomes (0, 131) to (400, 131).
    const cv::Point2d shift = toMiddle - run * (toMiddle.dot(run) / run.dot(run));
    other = {reference.start + shift, reference.end + shift};
  }
}

std::vector<cv::Point2f> getPassportProjectedCorners(const LineEnds& upper, const LineEnds& lower,
                                                     MrzDocumentTop top, int dpi,
                                                     float characterInches) {
  const double character = characterInches * static_cast<float>(dpi);
  const cv::Point2d run = lower.end - lower.start;
  const double angle = run.x == 0 ? 0 : std::atan(run.y / run.x);
  const double left =
      std::min(upper.start.x, lower.start.x) - (isMirrored(top) ? 3 : 2) * character;
  const double toZoneEnd = std::max(upper.end.x, lower.end.x) - left;

  // The zone should end two to three characters short of the page; else the resolution is off.
  cv::Size2d page(kPageWidthInches * dpi, kPageHeightInches * dpi);
  const double margin = page.width - toZoneEnd;
  // At 100 dpi the page is 492.1 wide. With characters of 10 pixels and a zone end at 480, the
  // margin of 12.1 is too small, so the width becomes 510 and the height grows by 25.
  if (margin < 2 * character || margin > 3 * character) {
    page.height += (margin < 2 * character ? 2.5 : -2.5) * character;
    page.width = toZoneEnd + 3 * character;
  }

  const cv::Point2d bottomLeft(left, lower.start.y + 2.5 * character);
  const cv::Point2d rightward(std::cos(angle), std::sin(angle));
  // As y grows downward, a rightward (1, 0) gives (0, -1) for up.
  const cv::Point2d upward(rightward.y, -rightward.x);
  const cv::Point2d centre = bottomLeft + (rightward * page.width + upward * page.height) / 2;
  return orderedCornersOf({centre, page, static_cast<float>(angle * 180 / std::numbers::pi)});
}

}  // namespace tavex::vel::machine_vision
