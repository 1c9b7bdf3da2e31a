// The own Hough transform and the line candidates made from its lines, with white-pixel profiles.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/line_segmentation.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr float kHalfDegree = 0.008726646f;  // radians, the angle step of the fine passes
constexpr float kDegree = 0.017453292f;
constexpr int kProfileSteps = 100;

// The Hough accumulator with a border of zero cells: row n + 1 is angle n, column r + 1 distance r.
struct Accumulator {
  int numangle;
  int numrho;
  // Holds (numangle + 2) * stride() counts, row after row. The zero border lets peaks() read all
  // four neighbours of a cell without range checks.
  std::vector<int> cells;

  int stride() const { return numrho + 2; }
};

// Gives each nonzero pixel one vote per angle, at the rounded distance x cos + y sin measured in
// rhoStep. Angles start at minTheta and stop short of maxTheta: 0 to pi in half degrees makes 360
// rows, the last at 179.5 degrees.
Accumulator vote(const cv::Mat& img, float rhoStep, float thetaStep, double minTheta,
                 double maxTheta) {
  Accumulator accumulator;
  accumulator.numangle = cvRound((maxTheta - minTheta) / thetaStep);
  accumulator.numrho = cvRound(static_cast<float>(2 * (img.rows + img.cols) + 1) / rhoStep);
  const int numangle = std::max(accumulator.numangle, 0);
  const int stride = accumulator.stride();
  accumulator.cells.assign(static_cast<size_t>(numangle + 2) * stride, 0);
  std::vector<float> tabSin(numangle);
  std::vector<float> tabCos(numangle);
  const float inverseRho = 1 / rhoStep;
  float angle = static_cast<float>(minTheta);
  for (int n = 0; n < numangle; ++n, angle += thetaStep) {
    // The tables already contain the division by rhoStep, so the voting loop gets a column number
    // straight from the sum.
    tabSin[n] = static_cast<float>(std::sin(static_cast<double>(angle)) * inverseRho);
    tabCos[n] = static_cast<float>(std::cos(static_cast<double>(angle)) * inverseRho);
  }
  // Column of distance zero. With rhoStep 1 a 100 by 200 image has 601 distances and offset 300,
  // so -300 to 300 fit, more than the image diagonal needs.
  const int offset = (accumulator.numrho - 1) / 2;
  int* cells = accumulator.cells.data();
  for (int i = 0; i < img.rows; ++i) {
    const uchar* row = img.ptr<uchar>(i);
    for (int j = 0; j < img.cols; ++j) {
      if (row[j] == 0) continue;
      const auto x = static_cast<float>(j);
      const auto y = static_cast<float>(i);
      // Starts at distance zero of the first angle, past the border row and column; adding the
      // stride moves to the same distance of the next angle.
      int* cell = cells + stride + offset + 1;
      for (int n = 0; n < numangle; ++n, cell += stride) {
        const float distance = x * tabCos[n] + y * tabSin[n];
        ++cell[cvRound(distance)];
      }
    }
  }
  return accumulator;
}

// Local maxima above the threshold, strongest first, equal counts by position.
std::vector<int> peaks(const Accumulator& accumulator, int threshold) {
  const int stride = accumulator.stride();
  const int* cells = accumulator.cells.data();
  std::vector<int> found;
  for (int r = 0; r < accumulator.numrho; ++r) {
    for (int n = 0; n < accumulator.numangle; ++n) {
      const int base = (n + 1) * stride + r + 1;
      const int count = cells[base];
      // Strict on one side and not on the other, so two equal neighbours do not both pass or both
      // fail: in 4, 9, 9, 3 along the distance only the first 9 can be a peak.
      if (count > threshold && count > cells[base - 1] && count >= cells[base + 1] &&
          count > cells[base - stride] && count >= cells[base + stride]) {
        found.push_back(base);
      }
    }
  }
  std::sort(found.begin(), found.end(), [cells](int a, int b) {
    // The position breaks ties because std::sort keeps no order among equals; a lower position
    // means a smaller angle, then a smaller distance.
    return cells[a] > cells[b] || (cells[a] == cells[b] && a < b);
  });
  return found;
}

// Balanced: half of the lines near-horizontal, half the others, each strong within its class.
void appendBalanced(const std::vector<cv::Vec3f>& candidates, int count,
                    std::vector<cv::Vec3f>& lines) {
  // Half of one would be zero lines, so a single line is simply the strongest. The caller
  // guarantees at least one candidate.
  if (count == 1) {
    lines.push_back(candidates.front());
    return;
  }
  const auto nearHorizontal = [](const cv::Vec3f& line) {
    // The angle is that of the line's normal, so a normal within 45 degrees of vertical means a
    // line near horizontal.
    return std::abs(line[1] - std::numbers::pi / 2) <= std::numbers::pi / 4;
  };
  float maxA = 0;
  float maxB = 0;
  for (const cv::Vec3f& line : candidates) {
    float& strongest = nearHorizontal(line) ? maxA : maxB;
    strongest = std::max(strongest, line[2]);
  }
  // Neither class fills up for the other, and an odd count loses one: 5 allows 2 and 2. The result
  // can therefore be shorter than count.
  const int half = count / 2;
  for (const bool classA : {true, false}) {
    // Measured against the strongest line of the same class: if that has 200 votes, lines under 40
    // are left out. A dominant direction thus does not suppress the other one.
    const double least = ColorLineSegmentaton::MINHOUGHLINESIZE * (classA ? maxA : maxB);
    int appended = 0;
    for (const cv::Vec3f& line : candidates) {
      if (appended >= half) break;
      if (nearHorizontal(line) == classA && line[2] >= least) {
        lines.push_back(line);
        ++appended;
      }
    }
  }
}

}  // namespace

cv::Vec4f ColorLineSegmentaton::longSegment(const cv::Vec3f& houghLine) {
  float s;
  float c;
  sincosf(houghLine[1], &s, &c);
  const double rho = houghLine[0];
  // Goes from the foot point (rho c, rho s) both ways along the direction (-s, c). For rho 50 and
  // theta 0 this is the vertical line x = 50, from y = 10000 to y = -10000.
  return {
      static_cast<float>(rho * c - LINELENGTH * s), static_cast<float>(rho * s + LINELENGTH * c),
      static_cast<float>(rho * c + LINELENGTH * s), static_cast<float>(rho * s - LINELENGTH * c)};
}

// Takes the distance from the cross product of the start point and the unit direction. For (0, 50)
// to (100, 50) it is -50 with normal (0, -1), and both are flipped to give (0, 50). The segment
// must have a length, since the direction is divided by it.
cv::Point2f ColorLineSegmentaton::footPoint(const cv::Vec4f& segment) {
  const auto length = static_cast<float>(segmentLength(segment));
  const float ux = (segment[2] - segment[0]) / length;
  const float uy = (segment[3] - segment[1]) / length;
  float distance = segment[0] * uy - segment[1] * ux;
  cv::Point2f normal(uy, -ux);
  if (distance < 0) {
    normal = -normal;
    distance = -distance;
  }
  // A line through the origin would otherwise have the foot point (0, 0) and lose its direction;
  // the tiny distance keeps the normal readable.
  if (distance < LENGTHFLOOR) distance = static_cast<float>(LENGTHFLOOR);
  return normal * distance;
}

// Appends at most maxLines entries of rho, theta and votes to `lines` without clearing it. They
// come strongest first, or class by class when balanced.
void ColorLineSegmentaton::findHoughLines(const cv::Mat& img, float rhoStep, float thetaStep,
                                          int threshold, std::vector<cv::Vec3f>& lines,
                                          int maxLines, double min_theta, double max_theta,
                                          bool balanced) {
  CV_Assert(img.type() == CV_8UC1);
  if (min_theta > max_theta) {
    CV_Error(cv::Error::StsBadArg, "max_theta must be greater than min_theta");
  }
  const Accumulator accumulator = vote(img, rhoStep, thetaStep, min_theta, max_theta);
  const std::vector<int> found = peaks(accumulator, threshold);
  const int count = std::min(maxLines, static_cast<int>(found.size()));
  // Also keeps appendBalanced from reading the front of an empty list.
  if (count <= 0) return;
  const int stride = accumulator.stride();
  std::vector<cv::Vec3f> candidates;
  candidates.reserve(found.size());
  for (const int base : found) {
    // Reverses the cell index. With 601 distances the stride is 603, so cell 1510 is angle 1 and
    // column 303, which is rho 3 at rhoStep 1.
    const int n = base / stride - 1;
    const int r = base - (n + 1) * stride - 1;
    const float rho = (static_cast<float>(r) - (accumulator.numrho - 1) * 0.5f) * rhoStep;
    const float theta = static_cast<float>(min_theta) + static_cast<float>(n) * thetaStep;
    candidates.emplace_back(rho, theta, static_cast<float>(accumulator.cells[base]));
  }
  if (balanced) {
    // Gets the full candidate list rather than the first `count`, as the weaker class may lie
    // entirely behind the stronger one.
    appendBalanced(candidates, count, lines);
  } else {
    lines.insert(lines.end(), candidates.begin(), candidates.begin() + count);
  }
}

// Draws the segments into a mask, finds Hough lines there, and assigns to each line the segments
// running along it. The weight is the summed length of those supporters, not the vote count, and
// one segment may support several lines.
void ColorLineSegmentaton::clusterHoughLineSements(const cv::Mat& image,
                                                   const std::vector<cv::Vec4f>& segments,
                                                   std::vector<NormFormLine>& lines,
                                                   int pruneMethod) {
  cv::Mat mask = cv::Mat::zeros(image.rows, image.cols, CV_8UC1);
  LineSegmentation().drawSegments(mask, segments, true);
  // Square root of the area, cut to whole pixels. For 1600 by 1200 it is 1385, so a line needs
  // more than 242 votes and supporters must lie within about 8.5 pixels.
  const auto extent = static_cast<double>(static_cast<int>(std::sqrt(image.rows * image.cols)));
  std::vector<cv::Vec3f> houghLines;
  findHoughLines(mask, 1, kHalfDegree, static_cast<int>(MINHOUGHLINESIZE2 * extent), houghLines,
                 MAXNUMLINES, 0, std::numbers::pi, false);
  // Three pixels at the reference size, growing with the image's linear size.
  const double limit = REFLINETHRESHOLD * extent / std::sqrt(static_cast<double>(REFRESOLUTION));
  for (const cv::Vec3f& houghLine : houghLines) {
    const cv::Vec4f line = longSegment(houghLine);
    const double length = segmentLength(line);
    const auto distance = [&line, length](float x, float y) {
      return std::abs(static_cast<double>(line[1] - y) * (line[2] - line[0]) -
                      static_cast<double>(line[0] - x) * (line[3] - line[1])) /
             length;
    };
    std::vector<cv::Vec4f> supporters;
    float weight = 0;
    for (const cv::Vec4f& segment : segments) {
      // Both ends must be close, which keeps out segments that merely touch or cross the line.
      if (distance(segment[0], segment[1]) < limit && distance(segment[2], segment[3]) < limit) {
        supporters.push_back(segment);
        weight += static_cast<float>(segmentLength(segment));
      }
    }
    // A line without supporters is still added, with weight 0. The pruning afterwards covers the
    // whole list, entries present on entry included.
    lines.emplace_back(footPoint(line), weight, supporters);
  }
  pruneLines(lines, pruneMethod);
}

void ColorLineSegmentaton::clusterHoughLineSements(const cv::Mat& edges,
                                                   std::vector<NormFormLine>& lines, float width,
                                                   int /*ignored*/, bool withProfiles, int maxLines,
                                                   bool balanced) {
  std::vector<cv::Vec3f> houghLines;
  // With threshold 0 a single vote is enough for a peak, so maxLines is what bounds the result.
  findHoughLines(edges, 1, kHalfDegree, 0, houghLines, maxLines, 0, std::numbers::pi, balanced);
  std::vector<float> votes(houghLines.size());
  std::vector<cv::Vec4f> segments(houghLines.size());
  convertoFourPointsB(houghLines, edges, votes, segments);
  for (size_t j = 0; j < houghLines.size(); ++j) {
    // A line that misses the image has no segment, and no foot point to take.
    if (segments[j] == cv::Vec4f()) continue;
    lines.emplace_back(footPoint(segments[j]), votes[j], std::vector<cv::Vec4f>{segments[j]});
  }
  // Sorts the whole list, so entries already there on entry are mixed in by weight.
  std::sort(lines.begin(), lines.end(),
            [](const NormFormLine& a, const NormFormLine& b) { return a.weight > b.weight; });
  if (!withProfiles) return;
  for (NormFormLine& line : lines) {
    // Needs at least one segment in each entry, also in those the caller passed in.
    whitePixeDistributions(edges, line.segments.front(), kProfileSteps, line.profile, width);
    // The profile's strip reaches `width` to either side of the line.
    line.profileWidth = 2 * width;
  }
}

// Coarser than the clustering passes: one-degree steps, and more votes than a fifth of the shorter
// side, 120 for 600 by 800. Segments stay at their full length, unclipped. `votes` is overwritten
// but `lines` is appended to, so their indices agree only if `lines` starts empty.
void ColorLineSegmentaton::applyHoughLineSementation(const cv::Mat& edges,
                                                     std::vector<float>& votes,
                                                     std::vector<NormFormLine>& lines) {
  std::vector<cv::Vec3f> houghLines;
  findHoughLines(edges, 1, kDegree,
                 static_cast<int>(MINHOUGHLINESIZE * std::min(edges.rows, edges.cols)), houghLines,
                 MAXNUMLINES, 0, std::numbers::pi, false);
  votes.resize(houghLines.size());
  for (size_t j = 0; j < houghLines.size(); ++j) {
    votes[j] = houghLines[j][2];
    const cv::Vec4f segment = longSegment(houghLines[j]);
    lines.emplace_back(footPoint(segment), votes[j], std::vector<cv::Vec4f>{segment});
  }
}

// Builds a running sum: profile[i] covers the first i of `steps` equal pieces of the segment, so
// the difference of two entries gives the white pixels between them, divided by the strip's width.
// With halfWidth 3 the divisor is 7.
void ColorLineSegmentaton::whitePixeDistributions(const cv::Mat& mask, const cv::Vec4f& segment,
                                                  int steps, std::vector<float>& profile,
                                                  float halfWidth) {
  profile.assign(steps + 1, 0.0f);
  if (steps <= 0) return;
  // The added floor keeps a zero-length segment from dividing by zero.
  const auto length = static_cast<float>(segmentLength(segment) + DOUBLEFLOOR);
  const float step = length / static_cast<float>(steps);
  const cv::Point2f u((segment[2] - segment[0]) / length, (segment[3] - segment[1]) / length);
  // Slightly too long, as the start below is slightly too early, so that rounding leaves no gap
  // between neighbouring pieces.
  const cv::Point2f along = u * step * 1.000001f;
  // Only magnitudes; the signs below make it perpendicular. For a horizontal segment and halfWidth
  // 3, left is 3 pixels down in y-positive direction and right 3 pixels the other way.
  const cv::Point2f across(u.y * halfWidth, u.x * halfWidth);
  const float norm = 2 * halfWidth + 1;
  std::vector<cv::Point2f> strip(4);
  for (int i = 0; i < steps; ++i) {
    const double travelled = static_cast<double>(static_cast<float>(i) * step) * 0.999999;
    const cv::Point2f base(static_cast<float>(segment[0] + u.x * travelled),
                           static_cast<float>(segment[1] + u.y * travelled));
    const cv::Point2f left(base.x - across.x, base.y + across.y);
    const cv::Point2f right(base.x + across.x, base.y - across.y);
    strip = {left, left + along, right, right + along};
    // The corners were listed side by side, not round the outline, so they are put in order before
    // being counted as a polygon.
    orderPoints(strip);
    profile[i + 1] = profile[i] + static_cast<float>(countWhitePixels(mask, strip)) / norm;
  }
}

namespace {

// Whether any of the nine pixels around `point` is set, in a mask of one 8-bit channel.
bool hitNear(const cv::Mat& mask, cv::Point2f point, uchar above) {
  const auto clamp = [](int value, int last) { return std::min(value, last); };
  // Only the first row and column are raised to 0, so the point's coordinates must be above -1;
  // the far side is clamped on access.
  const int rows[] = {std::max(static_cast<int>(point.y - 1), 0), static_cast<int>(point.y),
                      static_cast<int>(point.y + 1)};
  const int columns[] = {std::max(static_cast<int>(point.x - 1), 0), static_cast<int>(point.x),
                         static_cast<int>(point.x + 1)};
  for (const int row : rows) {
    for (const int column : columns) {
      if (mask.at<uchar>(clamp(row, mask.rows - 1), clamp(column, mask.cols - 1)) > above) {
        return true;
      }
    }
  }
  return false;
}

void hitProfile(const cv::Mat& mask, const cv::Vec4f& segment, std::vector<float>& profile,
                uchar above) {
  const auto length = static_cast<float>(ColorLineSegmentaton::segmentLength(segment));
  // A shorter segment would give zero samples and a division by zero below.
  CV_Assert(length >= 1);
  const int samples = static_cast<int>(length);
  profile.assign(samples + 1, 0.0f);
  for (int i = 0; i <= samples; ++i) {
    // Spreads samples + 1 points so that the last falls on the segment's end: a length of 10.5
    // gives 11 points, 1.05 pixels apart.
    const float travelled = static_cast<float>(i) * length / static_cast<float>(samples);
    const cv::Point2f point(segment[0] + (segment[2] - segment[0]) / length * travelled,
                            segment[1] + (segment[3] - segment[1]) / length * travelled);
    profile[i] = hitNear(mask, point, above) ? 1.0f : 0.0f;
  }
  // Turns hits into a running count: 1, 0, 1, 1 becomes 1, 1, 2, 3. The first entry already counts
  // the first point, unlike the leading zero in whitePixeDistributions.
  for (int i = 1; i <= samples; ++i) profile[i] += profile[i - 1];
}

}  // namespace

void ColorLineSegmentaton::whitePixeDistributions2(const cv::Mat& mask, const cv::Vec4f& segment,
                                                   int /*ignored*/, std::vector<float>& profile,
                                                   float /*ignoredWidth*/) {
  // A limit of 0 lets any nonzero mask pixel count as a hit.
  hitProfile(mask, segment, profile, 0);
}

void ColorLineSegmentaton::whitePixeDistributions3(const cv::Mat& mask, const cv::Vec4f& segment,
                                                   int /*ignored*/, std::vector<float>& profile,
                                                   float /*ignoredWidth*/) {
  cv::Mat smoothed;
  // Thins out weak evidence before the test against 128. In a mask of 0 and 255 a lone pixel drops
  // to about 64 and a straight one-pixel row to at most 128, so neither counts, while a row two
  // pixels thick keeps about 191 and does.
  cv::GaussianBlur(mask, smoothed, cv::Size(3, 3), 0);
  hitProfile(smoothed, segment, profile, 128);
}

}  // namespace tavex::vel::xqpx::detection::detail
