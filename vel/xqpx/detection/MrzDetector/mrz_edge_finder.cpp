/*
 * Works outwards from the text lines of a machine-readable zone to the four sides of the page
 * around them. The analyze method lays search bands in frame pixels, shrinks them by scale and
 * passes control to detectDocumentBoundaries, where extractEdges marks a contrast map for a band
 * and walkLines picks the best scoring line across it. The bottom comes first because its line
 * trims the side bands, and the top last because its band is measured along the side lines.
 * Crossings of the lines become the corners of document, and the confidences are then read from
 * the same maps. All results stay in members, so the getters have meaning only after analyze.
 */
#include "vel/xqpx/detection/MrzDetector/mrz_edge_finder.h"

#include <cmath>
#include <limits>
#include <set>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

// The working grid's longer side, in samples.
constexpr int kWorkingSamples = 450;
// Bands across the sides: an eighth of the zone's length, and the side bands reach 0.8 of it
// above the zone.
constexpr double kBandPerZoneLength = 1.0 / 8;
constexpr double kSideReachPerZoneLength = 0.8;
// The top band lies between these shares of the expected page height above the zone.
constexpr double kTopBandNear = 0.45;
constexpr double kTopBandFar = 0.65;
// A valid outline may reach this share of the frame beyond its sides.
constexpr double kOutlineSlack = 0.4;

cv::Point rounded(cv::Point2d p) { return {cvRound(p.x), cvRound(p.y)}; }
// Drops the fraction towards zero, so 7.9 gives 7 and -0.9 gives 0.
cv::Point truncated(cv::Point2d p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }
cv::Point2d midpoint(cv::Point2d a, cv::Point2d b) { return (a + b) * 0.5; }

Region scaled(const Region& region, double factor) {
  return {region.tl() * factor, region.tr() * factor, region.br() * factor, region.bl() * factor};
}

// p moved by t along the line, from its first defining point towards its second.
cv::Point2d along(const DirectedLine& line, cv::Point2d p, double t) {
  return line.getPointFrom(p, t, DirectedLine::kAlong);
}

// The angle in radians, from 0 to pi, by the dot product. Both a and b must differ from corner, as
// a zero length would make the quotient undefined.
double angleAt(cv::Point2d corner, cv::Point2d a, cv::Point2d b) {
  const cv::Point2d u = a - corner, v = b - corner;
  return std::acos(u.dot(v) / (cv::norm(u) * cv::norm(v)));
}

}  // namespace

int MrzEdgeFinder::analyze(cv::Mat& input, const std::vector<cv::Point2d>& starts,
                           const std::vector<cv::Point2d>& ends, int frameDpi, bool noTop) {
  if (input.channels() < 3 || starts.empty() || starts.size() != ends.size()) return -1;
  mrzLines.clear();
  for (size_t i = 0; i < starts.size(); ++i) {
    mrzLines.emplace_back(rounded(starts[i]), rounded(ends[i]), input.size());
  }
  // Assigning a cv::Mat shares the pixels: the finder reads the caller's buffer and makes no copy.
  frame = input;
  dpi = frameDpi;
  // Rounds up so that the longer side never exceeds the working samples: 1280 pixels give 1729 /
  // 450 = 3 and thus 426 samples, while 451 pixels already give 2.
  scale = (std::max(input.rows, input.cols) + kWorkingSamples - 1) / kWorkingSamples;
  sampler.setStepSize(scale);
  // The directions of the page's sides come from joining the first and last lines' ends, which a
  // single line cannot supply. The line, frame and scale are stored by then, so the debugging aids
  // can still draw them.
  if (starts.size() == 1) return -1;

  const cv::Point firstStart = rounded(starts.front()), firstEnd = rounded(ends.front());
  const cv::Point lastStart = rounded(starts.back()), lastEnd = rounded(ends.back());
  const DirectedLine lastLine(lastStart, lastEnd, input.size());
  // Both side directions run from the first line to the last, so a positive step along them goes
  // down the page and a negative one up. Steps along lastLine go from its start to its end. The
  // bands therefore follow the slant of the zone.
  const DirectedLine starts_(firstStart, lastStart, input.size());
  const DirectedLine ends_(firstEnd, lastEnd, input.size());
  const double length = lastLine.getSegmentLength();
  const double band = length * kBandPerZoneLength;
  const double reach = kSideReachPerZoneLength * length;
  // At 300 dpi the gap is 300 * 0.117 = 35.1 frame pixels.
  const float gap = static_cast<float>(dpi) * kGapBelowZoneInches;

  // The zone's lower corners a gap below the last line, and the bottom band beyond them.
  const cv::Point2d lowerLeft = along(starts_, lastStart, gap);
  const cv::Point2d lowerRight = along(ends_, lastEnd, gap);
  const cv::Point2d bandLeft = along(lastLine, lowerLeft, -band);
  const cv::Point2d bandRight = along(lastLine, lowerRight, band);
  // Corners go in the order top-left, top-right, bottom-right, bottom-left, which getBoundingBox
  // and sidePoints rely on. For a zone 800 long the band is 100 deep and reaches 100 beyond each
  // end of the line.
  bottomRegion = {bandLeft, bandRight, along(ends_, bandRight, band),
                  along(starts_, bandLeft, band)};
  const cv::Point2d leftBottomRight = along(starts_, lowerLeft, band);
  // Lies outside the lines' starts. For a zone 800 long it is 100 wide and runs from 640 above the
  // lowered corner to 100 below it, as deep as the bottom band, so the two overlap where the page
  // corner is expected.
  leftRegion = {along(starts_, bandLeft, -reach), along(starts_, lowerLeft, -reach),
                leftBottomRight, along(lastLine, leftBottomRight, -band)};
  const cv::Point2d rightBottomLeft = along(ends_, lowerRight, band);
  rightRegion = {along(ends_, lowerRight, -reach), along(ends_, bandRight, -reach),
                 along(lastLine, rightBottomLeft, band), rightBottomLeft};
  // The search moves the corners of these working copies; the regions in frame coordinates stay as
  // laid out here.
  workingBottom = scaled(bottomRegion, 1.0 / scale);
  workingLeft = scaled(leftRegion, 1.0 / scale);
  workingRight = scaled(rightRegion, 1.0 / scale);

  // A threshold of 30 gives 235, which the contrast tests turn back into a floor of 255 - 235 =
  // 20.
  contrastLevel = 255 - 20 * config.ContrastThreshold / 30;
  // Dropping the remainder keeps every sample position, index times scale, inside the frame: 1280
  // / 3 gives 426 columns, the last one at pixel 1275.
  width = input.cols / scale;
  height = input.rows / scale;
  // One working size of margin on every side, since a band may lie partly outside the picture.
  // With a width of 426, x runs from -426 up to 852.
  sideBounds = {-width, -height, 3 * width, 3 * height};
  // Each map starts without edges, so a side whose band is never marked gets a confidence of 0.
  for (cv::Mat* map : {&leftEdges, &rightEdges, &topEdges, &bottomEdges}) {
    *map = cv::Mat(height, width, CV_8UC1, cv::Scalar(255));
  }
  const double toWorking = 1.0 / scale;
  const int found =
      detectDocumentBoundaries(noTop, rounded(cv::Point2d(firstStart) * toWorking),
                               rounded(cv::Point2d(firstEnd) * toWorking),
                               rounded(lowerLeft * toWorking), rounded(lowerRight * toWorking));
  if (found < 0) return found;
  const float sideRatio = config.MaxLeftRightSegmentSupportRatio;
  const float endRatio = config.MaxTopBottomSegmentSupportRatio;
  // Counts the sides strictly above their limit, 0 to 4, or at most 3 without a top search.
  return (leftConfidence > sideRatio) + (!noTop && topConfidence > endRatio) +
         (rightConfidence > sideRatio) + (bottomConfidence > endRatio);
}

std::vector<cv::Point2f> MrzEdgeFinder::getEffectiveCorners() const {
  // The corners are not clamped to the frame. With scale 3, a top-left corner at (1, 1) becomes
  // (-0.5, -0.5).
  const float half = scale / 2.0f;
  const auto corner = [](cv::Point2d p) {
    return cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y));
  };
  return {corner(document.tl()) + cv::Point2f(-half, -half),
          corner(document.tr()) + cv::Point2f(half, -half),
          corner(document.br()) + cv::Point2f(half, half),
          corner(document.bl()) + cv::Point2f(-half, half)};
}

std::vector<float> MrzEdgeFinder::getEdgeConfidences(bool noTop) const {
  return {leftConfidence, noTop ? 0.0f : topConfidence, rightConfidence, bottomConfidence};
}

// The right and bottom limits are exclusive and the left and top start at 1, so the outermost
// samples are left out. With a width of 426, a region from x = -12 to 40 gives x = 1 and width 39.
// A region beyond the picture gives a width or height of zero or less, which extractEdges rejects.
cv::Rect MrzEdgeFinder::getBoundingBox(const Region& region) const {
  const int x = static_cast<int>(std::max(std::min(region.bl().x, region.tl().x), 1.0));
  const int y = static_cast<int>(std::max(std::min(region.tr().y, region.tl().y), 1.0));
  const int right = std::min(static_cast<int>(std::max(region.br().x, region.tr().x)), width - 1);
  const int bottom = std::min(static_cast<int>(std::max(region.br().y, region.bl().y)), height - 1);
  return {x, y, right - x, bottom - y};
}

bool MrzEdgeFinder::isConstrastSufficient(double range) const {
  const int floor = 255 - contrastLevel;
  // With a floor of 20 the range must reach 30. The test against 1 matters when the floor is 0,
  // where the second condition would accept even a uniform band.
  return range > 1 && range >= kContrastRangeFactor * floor;
}

// Needs two passes, because the threshold depends on the least and greatest contrast of the whole
// band. The roi must lie inside the map, which getBoundingBox ensures. On false the map is left
// untouched.
bool MrzEdgeFinder::extractEdges(cv::Rect roi, ImageSampler::Direction direction, cv::Mat& edges) {
  if (roi.width <= 0 || roi.height <= 0) return false;
  cv::Mat1f contrast(roi.size());
  double least = std::numeric_limits<double>::max(), greatest = -least;
  for (int i = 0; i < roi.height; ++i) {
    for (int j = 0; j < roi.width; ++j) {
      const float c = static_cast<float>(sampler.getSampledPointsContrast(
          frame, (roi.y + i) * scale, (roi.x + j) * scale, direction));
      contrast(i, j) = c;
      least = std::min(least, static_cast<double>(c));
      greatest = std::max(greatest, static_cast<double>(c));
    }
  }
  const double range = greatest - least;
  if (!isConstrastSufficient(range)) return false;
  const int floor = 255 - contrastLevel;
  for (int i = 0; i < roi.height; ++i) {
    uchar* row = edges.ptr<uchar>(roi.y + i);
    for (int j = 0; j < roi.width; ++j) {
      const float c = contrast(i, j);
      // An edge must stand out from the band's weakest contrast and also exceed the absolute
      // floor. With floor 20 and range 100 the first margin is 7.84: if the least contrast is 15,
      // values above 22.84 pass; if it is 5, the floor of 20 decides.
      const bool edge = c - least > range * floor / 255 && c > floor * kContrastFloorFactor;
      row[roi.x + j] = edge ? 0 : 255;
    }
  }
  return true;
}

namespace {

// The pixel points of the region's two sides between which candidate lines run.
std::pair<std::vector<cv::Point>, std::vector<cv::Point>> sidePoints(const Region& region,
                                                                     bool vertical,
                                                                     cv::Rect bounds) {
  const auto side = [&](cv::Point2d a, cv::Point2d b) {
    // Ends that fall on the same pixel define no direction, so the side shrinks to that one point.
    if (truncated(a) == truncated(b)) return std::vector<cv::Point>{truncated(a)};
    return DirectedLine(truncated(a), truncated(b), bounds).getPointsInSegment(1);
  };
  // A vertical search joins the top side to the bottom side, a level one the left side to the
  // right. Lines found this way run downwards or rightwards, and the signs given to along later
  // depend on it.
  if (vertical) return {side(region.tl(), region.tr()), side(region.bl(), region.br())};
  return {side(region.tl(), region.bl()), side(region.tr(), region.br())};
}

}  // namespace

// The best scoring of the lines between the two sides' points, the first of equal scores.
template <class Score>
DirectedLine MrzEdgeFinder::walkLines(const Region& region, bool vertical, Score score) const {
  const auto [from, to] = sidePoints(region, vertical, sideBounds);
  if (from.empty() || to.empty()) return DirectedLine();
  double best = -std::numeric_limits<double>::infinity();
  cv::Point bestFrom = from.front(), bestTo = to.front();
  // Tries every pair, so the cost is the product of the two sides' points: 50 by 50 points mean
  // 2500 scored lines. Wider bands or a finer grid slow the search accordingly.
  for (const cv::Point& p : from) {
    for (const cv::Point& q : to) {
      const double value = score(p, q);
      if (value > best) {
        best = value;
        bestFrom = p;
        bestTo = q;
      }
    }
  }
  return DirectedLine(bestFrom, bestTo, workingSize());
}

DirectedLine MrzEdgeFinder::findBestLine2(const cv::Mat& edges, const Region& region,
                                          bool vertical) const {
  // The edge pixels on the digital line.
  return walkLines(region, vertical, [&](cv::Point p, cv::Point q) {
    // The iterator clips the line to the map, so candidates that start or end outside the picture
    // are counted only on their visible part. The count is not divided by the length: 40 edge
    // pixels out of 100 beat 30 out of 30.
    cv::LineIterator pixels(edges, p, q, 8, true);
    int count = 0;
    for (int k = 0; k < pixels.count; ++k, ++pixels) count += **pixels == 0;
    return static_cast<double>(count);
  });
}

DirectedLine MrzEdgeFinder::findBestLine(const cv::Mat& edges, const Region& region,
                                         bool vertical) const {
  // The share of edge pixels in a band two pixels wide.
  return walkLines(region, vertical, [&](cv::Point p, cv::Point q) {
    if (p == q) return -std::numeric_limits<double>::infinity();
    const std::vector<cv::Point> points = DirectedLine(p, q, workingSize()).getPointsInSegment(2);
    int onEdges = 0;
    for (const cv::Point& point : points) onEdges += edges.at<uchar>(point) == 0;
    return points.empty() ? 0.0 : static_cast<double>(onEdges) / points.size();
  });
}

// Returns 0 for an accepted outline and -1 for a rejected one. The order of the searches matters,
// as each later band depends on lines found before it.
int MrzEdgeFinder::detectDocumentBoundaries(bool noTop, cv::Point mrzTopLeft, cv::Point mrzTopRight,
                                            cv::Point mrzBottomLeft, cv::Point mrzBottomRight) {
  const int lastColumn = width - 1, lastRow = height - 1;
  if (extractEdges(getBoundingBox(workingBottom), ImageSampler::kDown, bottomEdges)) {
    bottomLine = findBestLine2(bottomEdges, workingBottom, false);
    if (bottomLine.isSet()) {
      // The side bands end on the bottom edge.
      for (Region* region : {&workingLeft, &workingRight}) {
        const cv::Point2d bl = region->bl(), br = region->br();
        // Each lower corner slides along its own side of the band until it meets the bottom line,
        // so the side searches do not run on past the page's lower edge.
        region->bl() = bottomLine.getIntersection(
            DirectedLine(rounded(region->tl()), rounded(bl), sideBounds));
        region->br() = bottomLine.getIntersection(
            DirectedLine(rounded(region->tr()), rounded(br), sideBounds));
      }
    }
  }
  if (extractEdges(getBoundingBox(workingLeft), ImageSampler::kLeft, leftEdges)) {
    leftLine = findBestLine2(leftEdges, workingLeft, true);
  }
  if (extractEdges(getBoundingBox(workingRight), ImageSampler::kRight, rightEdges)) {
    rightLine = findBestLine2(rightEdges, workingRight, true);
  }

  // Each corner from the two lines that meet there, else one of them at the border.
  const auto corner = [&](const DirectedLine& across, const DirectedLine& side, int x, int y) {
    if (across.isSet() && side.isSet()) return across.getIntersection(side);
    if (across.isSet()) return cv::Point2d(across.getPointAtX(x));
    if (side.isSet()) return cv::Point2d(side.getPointAtY(y));
    return cv::Point2d(x, y);
  };
  const cv::Point2d bottomLeft = corner(bottomLine, leftLine, 0, lastRow);
  const cv::Point2d bottomRight = corner(bottomLine, rightLine, lastColumn, lastRow);
  const double bottomLength = cv::norm(bottomRight - bottomLeft);
  // A bottom edge of 400 places the top corners 281.6 higher along the side lines. The step is
  // negative because these lines run downwards.
  const double pageHeight = kPassportPageRatio * bottomLength;
  cv::Point2d topLeft =
      leftLine.isSet() ? along(leftLine, bottomLeft, -pageHeight) : cv::Point2d(0, 0);
  cv::Point2d topRight =
      rightLine.isSet() ? along(rightLine, bottomRight, -pageHeight) : cv::Point2d(lastColumn, 0);

  // Without a side line the top band has nowhere to go: the passport placement stays.
  if (!noTop && leftLine.isSet() && rightLine.isSet()) {
    // The expected height is the bottom length times the sine of the zone's corner angle, so a
    // slanted zone lowers it: at 90 degrees 400 stays 400, at 60 degrees it becomes about 346.
    const double heightLeft =
        std::sin(angleAt(mrzBottomLeft, mrzBottomRight, mrzTopLeft)) * bottomLength;
    const double heightRight =
        std::sin(angleAt(mrzBottomRight, mrzBottomLeft, mrzTopRight)) * bottomLength;
    // With an expected height of 400 the band starts 180 above the zone's top corner and ends 260
    // above it.
    const cv::Point2d nearLeft = along(leftLine, mrzTopLeft, -kTopBandNear * heightLeft);
    const cv::Point2d farLeft = along(leftLine, mrzTopLeft, -kTopBandFar * heightLeft);
    const cv::Point2d nearRight = along(rightLine, mrzTopRight, -kTopBandNear * heightRight);
    const cv::Point2d farRight = along(rightLine, mrzTopRight, -kTopBandFar * heightRight);
    const DirectedLine inner(truncated(nearLeft), truncated(nearRight), frame.size());
    const DirectedLine outer(truncated(farLeft), truncated(farRight), frame.size());
    const double reach = bottomLength / 8;
    // The outer line is the upper one, so it supplies the top corners and the inner line the
    // bottom ones. Both are stretched by an eighth of the bottom length past the side lines.
    workingTop = {along(outer, farLeft, -reach), along(outer, farRight, reach),
                  along(inner, nearRight, reach), along(inner, nearLeft, -reach)};
    // If the band has too little contrast, the corners placed by the passport ratio remain.
    if (extractEdges(getBoundingBox(workingTop), ImageSampler::kUp, topEdges)) {
      topLine = findBestLine2(topEdges, workingTop, false);
      topLeft = corner(topLine, leftLine, 0, 0);
      topRight = corner(topLine, rightLine, lastColumn, 0);
    }
  }

  // Back to frame coordinates; the confidences below read this outline, so it must be set before
  // they are computed.
  document = scaled(Region(topLeft, topRight, bottomRight, bottomLeft), scale);
  if (!noTop && !isTetragonValid(document)) return -1;
  const double ratio = aspectRatio(document);
  // The ratio is the shorter extent over the longer, so upright and lying pages pass alike: 400 by
  // 281.6 gives 0.704 and is kept, while 400 by 380 gives 0.95 and is rejected.
  if (ratio < kLeastAspectRatio || ratio > kGreatestAspectRatio) return -1;
  bottomConfidence = getBottomConfidence();
  // Without a top search the value is set just above the limit, yet analyze does not count it and
  // getEdgeConfidences reports 0 when called with noTop.
  topConfidence = noTop ? config.MaxTopBottomSegmentSupportRatio + 0.001f : getTopConfidence();
  leftConfidence = getLeftConfidence();
  rightConfidence = getRightConfidence();
  return 0;
}

float MrzEdgeFinder::sideConfidence(cv::Point2d from, cv::Point2d to, const cv::Mat& edges,
                                    bool alongX) const {
  const cv::Point a = rounded(from / scale), b = rounded(to / scale);
  const int distance = alongX ? std::abs(b.x - a.x) : std::abs(b.y - a.y);
  // Without extent along the counted axis there is nothing to support, and the division below
  // would be by zero.
  if (distance == 0 || a == b) return 0;
  const DirectedLine line(a, b, edges.size());
  const std::vector<cv::Point> points =
      alongX ? line.getPointsInRangeX(a.x, b.x, 2) : line.getPointsInRangeY(a.y, b.y, 2);
  // A set, because the band is two pixels wide and could otherwise count the same column or row
  // twice. From column 50 to 250, 150 distinct supported columns give 150 / 200 = 0.75.
  std::set<int> supported;
  for (const cv::Point& point : points) {
    if (edges.at<uchar>(point) == 0) supported.insert(alongX ? point.x : point.y);
  }
  return static_cast<float>(supported.size()) / distance;
}

float MrzEdgeFinder::getBottomConfidence() const {
  return sideConfidence(document.bl(), document.br(), bottomEdges, true);
}
float MrzEdgeFinder::getTopConfidence() const {
  return sideConfidence(document.tl(), document.tr(), topEdges, true);
}
// The side edges are steep, so their support is counted by rows, where the top and bottom edges
// are counted by columns.
float MrzEdgeFinder::getLeftConfidence() const {
  return sideConfidence(document.tl(), document.bl(), leftEdges, false);
}
float MrzEdgeFinder::getRightConfidence() const {
  return sideConfidence(document.tr(), document.br(), rightEdges, false);
}

// Demands that the corners keep their order, that the outline is not wholly to one side of the
// frame, and that no corner lies beyond the slack. In a frame 1000 wide, x may run from -400 to
// 1400. A corner that is not a number fails too, since its comparisons are false.
bool MrzEdgeFinder::isTetragonValid(const Region& t) const {
  const double rows = frame.rows, columns = frame.cols;
  const double lowX = -kOutlineSlack * columns, lowY = -kOutlineSlack * rows;
  const double highX = (1 + kOutlineSlack) * columns, highY = (1 + kOutlineSlack) * rows;
  return t.tl().y < t.bl().y && t.tr().y < t.br().y && t.tl().x < t.tr().x && t.bl().x < t.br().x &&
         t.tr().x > 0 && t.br().x > 0 && t.bl().y > 0 && t.br().y > 0 && t.tl().y < rows &&
         t.tr().y < rows && t.bl().x < columns && t.tl().x < columns && t.bl().x >= lowX &&
         t.tl().x >= lowX && t.tl().y >= lowY && t.tr().y >= lowY && t.br().x <= highX &&
         t.tr().x <= highX && t.bl().y <= highY && t.br().y <= highY;
}

double MrzEdgeFinder::aspectRatio(const Region& t) {
  // Each extent is the distance between the midpoints of two opposite sides, which averages out a
  // moderate skew.
  const double tall = cv::norm(midpoint(t.tl(), t.tr()) - midpoint(t.br(), t.bl()));
  const double wide = cv::norm(midpoint(t.tl(), t.bl()) - midpoint(t.tr(), t.br()));
  // Opposite sides with the same midpoint leave no extent, and with both at zero the quotient
  // would be undefined.
  if (tall == 0 || wide == 0) {
    core::error(core::kErrorInconsistent, "Invalid tetragon", "aspectRatio", __FILE__, __LINE__);
  }
  return std::min(tall, wide) / std::max(tall, wide);
}

}  // namespace tavex::vel::xqpx::detection::detail
