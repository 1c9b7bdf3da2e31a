/*
 * Stretches a page quadrilateral across its shorter dimension by moving one of its two long edges
 * outwards. adjustDocument checks the proportions, sets up the reduced grid and tries one long
 * edge, then the opposite one. Each try prolongs the two short sides, turns the contrast around
 * the prolonged part into an edge mask and looks there for a line joining both sides. The step and
 * the reduced size are members that adjustDocument sets, so the search methods rely on it having
 * run for the same image.
 */
#include "vel/xqpx/detection/MultiDetector/magnetic_strip_adjuster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using Line = xqpx::detail::DirectedLine;

const std::wstring kPageDetectorName = L"MRFDetector";
constexpr int kMaxReducedSide = 450;  // samples
constexpr int kScoreBandThickness = 2;
constexpr double kMinScoreOverMean = 2;

double distance(cv::Point2f a, cv::Point2f b) { return cv::norm(a - b); }

cv::Point truncated(cv::Point2d p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// A line between two grid points, unset when they coincide.
Line lineBetween(cv::Point from, cv::Point to, cv::Size size) {
  Line line;
  if (from != to) line.set(from, to, size);
  return line;
}

}  // namespace

// Corners are taken in order around the shape, so sides 0 and 2 face each other, as do 1 and 3,
// and the longer of each pair stands for it. Sides of 200, 100, 190 and 95 give 200 / 100 = 2.0,
// which lies within 1.7 to 2.4. m_longerFirstEdge is written before the ratio is judged, so it is
// meaningful only after a true result.
bool MagneticStripAdjuster::isNeedsAdjustment(const Document& document) {
  const std::vector<cv::Point2f>& c = document.boundary.corners;
  if (document.name != kPageDetectorName || c.size() != 4) return false;
  const double sides[4] = {distance(c[0], c[1]), distance(c[1], c[2]), distance(c[2], c[3]),
                           distance(c[3], c[0])};
  if (std::any_of(std::begin(sides), std::end(sides), [](double side) { return side <= 0; })) {
    return false;
  }
  const double first = std::max(sides[0], sides[2]), second = std::max(sides[1], sides[3]);
  const double ratio = std::max(first, second) / std::min(first, second);
  m_longerFirstEdge = second < first;
  return ratio >= m_minAspectRatio && ratio <= m_maxAspectRatio;
}

bool MagneticStripAdjuster::adjustDocument(Document& document, const QpxImage& image) {
  if (!isNeedsAdjustment(document)) return false;
  const cv::Mat& pixels = image.detail().mat;
  // Rounds up so that the longer side never exceeds 450 samples: 450 pixels give a step of 1, 451
  // a step of 2, and 1000 a step of 3 with 333 samples.
  m_step = (std::max(pixels.cols, pixels.rows) + kMaxReducedSide - 1) / kMaxReducedSide;
  m_reducedWidth = pixels.cols / m_step;
  m_reducedHeight = pixels.rows / m_step;
  m_sampler.setStepSize(m_step);

  std::vector<cv::Point2f>& c = document.boundary.corners;
  // Work on copies, so that a failed attempt leaves the corners alone.
  const auto attempt = [&](size_t a, size_t b, size_t opposite1, size_t opposite2,
                           ImageSampler::Direction direction) {
    cv::Point2f movedA = c[a], movedB = c[b];
    if (!tryAdjustTop(movedA, movedB, c[opposite1], c[opposite2], direction, image)) return false;
    c[a] = movedA;
    c[b] = movedB;
    return true;
  };
  // The edge between the first two arguments moves and the other two corners stay fixed. The
  // second attempt runs only if the first fails, so at most one edge of the document changes.
  if (m_longerFirstEdge) {
    return attempt(0, 1, 2, 3, ImageSampler::kUp) || attempt(2, 3, 0, 1, ImageSampler::kDown);
  }
  return attempt(1, 2, 3, 0, ImageSampler::kRight) || attempt(3, 0, 1, 2, ImageSampler::kLeft);
}

// Works in grid samples and writes a and b only after a line has been found. Both short sides are
// directed from the fixed corners c and d towards the moving ones, so a ratio above 1 lands beyond
// the present edge. On a side of 100 samples the far points lie about 126, 142 and 157 samples
// from the fixed corner, the near ones about 113, 125 and 137.
bool MagneticStripAdjuster::tryAdjustTop(cv::Point2f& a, cv::Point2f& b, cv::Point2f c,
                                         cv::Point2f d, ImageSampler::Direction direction,
                                         const QpxImage& image) {
  const cv::Size reduced(m_reducedWidth, m_reducedHeight);
  const auto onGrid = [&](cv::Point2f p) { return truncated(cv::Point2d(p) / m_step); };
  const cv::Point gridA = onGrid(a), gridB = onGrid(b), gridC = onGrid(c), gridD = onGrid(d);
  // Corners that coincide on the grid give no side to search along.
  if (gridD == gridA || gridC == gridB) return false;
  const Line side1(gridD, gridA, reduced), side2(gridC, gridB, reduced);

  const auto pointsBeyond = [&](const std::vector<double>& ratios, const Line& side,
                                cv::Point from) {
    std::vector<cv::Point2d> points;
    for (const double ratio : ratios) {
      points.push_back(side.getPointFrom(from, ratio * side.getSegmentLength(), Line::kAlong));
    }
    return points;
  };
  const auto far1 = pointsBeyond(m_farExtensionRatios, side1, gridD);
  const auto far2 = pointsBeyond(m_farExtensionRatios, side2, gridC);
  const auto near1 = pointsBeyond(m_nearExtensionRatios, side1, gridD);
  const auto near2 = pointsBeyond(m_nearExtensionRatios, side2, gridC);

  double left = std::numeric_limits<double>::max(), top = left;
  double right = std::numeric_limits<double>::lowest(), bottom = right;
  for (const auto* points : {&far1, &far2, &near1, &near2}) {
    for (const cv::Point2d& p : *points) {
      // One point off the grid, near or far, ends the whole attempt. The negated form also rejects
      // NaN coordinates, for which every comparison is false.
      if (!(p.x >= 0 && p.x <= m_reducedWidth && p.y >= 0 && p.y <= m_reducedHeight)) {
        return false;
      }
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  }
  // Spans the points of both sets, so the far and the near search can share one mask.
  const cv::Rect search(static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right - left), static_cast<int>(bottom - top));
  const cv::Mat edges = getEdgesImage(search, direction, image);
  if (edges.empty()) return false;
  // The far distances take precedence; the near ones are tried only when those give no line.
  Line top1 = tryFindTop(edges, far1, far2, reduced);
  if (!top1.isSet()) top1 = tryFindTop(edges, near1, near2, reduced);
  if (!top1.isSet()) return false;
  const auto [first, second] = top1.getEndPoints();
  a = cv::Point2f(cv::Point(first * m_step));
  b = cv::Point2f(cv::Point(second * m_step));
  return true;
}

cv::Mat MagneticStripAdjuster::getEdgesImage(const cv::Rect& rectangle,
                                             ImageSampler::Direction direction,
                                             const QpxImage& image) {
  const cv::Mat& pixels = image.detail().mat;
  const cv::Rect inside = rectangle & cv::Rect(0, 0, m_reducedWidth, m_reducedHeight);
  // Covers the whole grid although only the rectangle is filled, so that grid points index the
  // mask directly without an offset.
  cv::Mat contrast = cv::Mat::zeros(m_reducedHeight, m_reducedWidth, CV_32FC1);
  float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();
  for (int y = inside.y; y < inside.y + inside.height; ++y) {
    float* row = contrast.ptr<float>(y);
    for (int x = inside.x; x < inside.x + inside.width; ++x) {
      row[x] = static_cast<float>(
          m_sampler.getSampledPointsContrast(pixels, m_step * y, m_step * x, direction));
      lowest = std::min(lowest, row[x]);
      highest = std::max(highest, row[x]);
    }
  }
  const float range = highest - lowest;
  const float darkness = static_cast<float>(255 - m_whiteLevel);
  // With a white level of 242, darkness is 13 and the range must reach 19.5. An empty rectangle
  // leaves `highest` below `lowest`, so the range is negative and ends here too.
  if (!(range > 1) || range < m_contrastRangeFactor * darkness) return {};
  cv::Mat edges(m_reducedHeight, m_reducedWidth, CV_8UC1, cv::Scalar(255));
  // About 5% of the range: a range of 100 asks for a rise of about 5.1 above the lowest contrast,
  // on top of the fixed threshold of 13.
  const float minimumRise = range * (1 - static_cast<float>(m_whiteLevel) / 255);
  for (int y = inside.y; y < inside.y + inside.height; ++y) {
    const float* row = contrast.ptr<float>(y);
    uint8_t* mask = edges.ptr<uint8_t>(y);
    for (int x = inside.x; x < inside.x + inside.width; ++x) {
      if (row[x] > darkness * m_contrastFactor && row[x] - lowest > minimumRise) mask[x] = 0;
    }
  }
  return edges;
}

// The three points of each side bound two bands, an inner and an outer one. Both must hold a line
// scoring above 0.6, yet only the outer line is returned; the inner one merely confirms it.
MagneticStripAdjuster::Line MagneticStripAdjuster::tryFindTop(const cv::Mat& edges,
                                                              const std::vector<cv::Point2d>& side1,
                                                              const std::vector<cv::Point2d>& side2,
                                                              cv::Size size) const {
  const auto segment = [&](const std::vector<cv::Point2d>& side, size_t from) {
    return lineBetween(truncated(side[from]), truncated(side[from + 1]), size);
  };
  const auto [best1, score1] = findBestLine(edges, segment(side1, 0), segment(side2, 0));
  if (!best1.isSet()) return {};
  const auto [best2, score2] = findBestLine(edges, segment(side1, 1), segment(side2, 1));
  if (best2.isSet() && score1 > m_minLineScore && score2 > m_minLineScore) return best2;
  return {};
}

// Tries each pairing of a point on one segment with a point on the other, so the cost grows with
// the product of their lengths. A score is the share of band pixels on edges. The best must stand
// out from the rest: with a mean of 0.35 it needs at least 0.7.
std::pair<MagneticStripAdjuster::Line, double> MagneticStripAdjuster::findBestLine(
    const cv::Mat& edges, const Line& segment1, const Line& segment2) const {
  const cv::Size size(m_reducedWidth, m_reducedHeight);
  Line best;
  double bestScore = -1, scoreSum = 0;
  int candidates = 0;
  for (const cv::Point a : segment1.getPointsInSegment(1)) {
    for (const cv::Point b : segment2.getPointsInSegment(1)) {
      // Points that coincide make no line.
      if (a == b) continue;
      const Line candidate(a, b, size);
      // The band's pixels are counted as the line yields them, without collecting them.
      int onEdges = 0, inBand = 0;
      candidate.visitPointsInSegment(kScoreBandThickness, [&](cv::Point p) {
        ++inBand;
        if (edges.ptr<uint8_t>(p.y)[p.x] == 0) ++onEdges;
      });
      const double score = inBand == 0 ? 0 : double(onEdges) / double(inBand);
      // Strictly greater, so the first of equal candidates is kept; starting from -1 lets even a
      // score of 0 become the best.
      if (score > bestScore) {
        bestScore = score;
        best = candidate;
      }
      scoreSum += score;
      ++candidates;
    }
  }
  // Testing the count first avoids dividing by zero. If all candidates score 0, the comparison is
  // 0 < 0 and a line with score 0 is returned, which tryFindTop then refuses by its minimum score.
  if (candidates == 0 || bestScore < kMinScoreOverMean * (scoreSum / candidates)) {
    return {Line(), 0};
  }
  return {best, bestScore};
}

}  // namespace tavex::vel::xqpx::detection::detail
