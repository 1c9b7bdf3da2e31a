// Merging of segments into line candidates, and grouping of candidates by direction with the
// candidates at right angles to each group.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr int kSegmentBins = 181;  // 0 to 180 degrees
// The angle histogram of groups runs from -2 to 182, so that directions near 0 and 180 meet.
constexpr int kLowestBin = -2;
constexpr int kHighestBin = 182;
constexpr int kGroupBins = kHighestBin - kLowestBin + 1;
constexpr float kDegree = 0.017453292f;

float footAngle(cv::Point2f foot) {
  return static_cast<float>(atan2f(foot.y, foot.x) * ColorLineSegmentaton::RAD2DG);
}

// One input segment with what the linking needs. The bin is the direction of the normal in whole
// degrees modulo a half turn, and neighbours are indices into the input segments.
struct ClusteredSegment {
  double length;
  cv::Point2f foot;
  cv::Point2f normal;
  int bin;
  std::vector<int> neighbours;
};

std::vector<ClusteredSegment> describeSegments(const std::vector<cv::Vec4f>& segments) {
  std::vector<ClusteredSegment> described;
  described.reserve(segments.size());
  for (const cv::Vec4f& segment : segments) {
    ClusteredSegment entry;
    entry.length = ColorLineSegmentaton::segmentLength(segment);
    entry.foot = ColorLineSegmentaton::footPoint(segment);
    entry.normal = entry.foot / static_cast<float>(cv::norm(entry.foot));
    // The cast truncates towards zero before the fold, so -30.6 becomes -30 and then 150. Results
    // stay within 0 to 180, which the bin table has room for.
    entry.bin = static_cast<int>(footAngle(entry.foot));
    if (entry.bin < 0) entry.bin += 180;
    described.push_back(std::move(entry));
  }
  return described;
}

// Links segments that lie on one line: nearly parallel normals and both ends of the later one
// close to the line of the earlier.
void linkNeighbours(const std::vector<cv::Vec4f>& segments,
                    std::vector<ClusteredSegment>& described, double distanceLimit) {
  // Sorting segments into angle bins first spares the comparison of every pair; only bins close in
  // angle are visited.
  std::vector<std::vector<int>> byBin(kSegmentBins);
  for (size_t k = 0; k < described.size(); ++k)
    byBin[described[k].bin].push_back(static_cast<int>(k));
  for (size_t j = 0; j < described.size(); ++j) {
    const cv::Vec4f& line = segments[j];
    // The distance of a point from the unbounded line through segment j: a cross product divided
    // by the segment's length, which must not be zero.
    const auto distance = [&line, &described, j](float x, float y) {
      return std::abs(static_cast<double>(line[1] - y) * (line[2] - line[0]) -
                      static_cast<double>(line[0] - x) * (line[3] - line[1])) /
             described[j].length;
    };
    for (int offset = -ColorLineSegmentaton::ANGLEEXT; offset <= ColorLineSegmentaton::ANGLEEXT;
         ++offset) {
      // Directions wrap at 180, since opposite normals belong to parallel lines: bin -1 becomes
      // 179 and bin 181 becomes 1.
      int bin = described[j].bin + offset;
      if (bin < 0) bin += 180;
      if (bin > 180) bin -= 180;
      for (const int k : byBin[bin]) {
        // Each pair is examined from its earlier segment only; the link is then entered on both
        // sides below.
        if (k <= static_cast<int>(j)) continue;
        // The absolute value accepts normals that point in opposite directions, as those of nearly
        // coincident lines on either side of the origin do.
        if (!(std::abs(described[j].normal.dot(described[k].normal)) >
              ColorLineSegmentaton::MINIMUMSIM)) {
          continue;
        }
        const cv::Vec4f& other = segments[k];
        // Both ends are measured against an unbounded line, so a gap along the line does not
        // matter: two pieces far apart but collinear are still linked.
        if (distance(other[0], other[1]) > distanceLimit ||
            distance(other[2], other[3]) > distanceLimit) {
          continue;
        }
        described[j].neighbours.push_back(k);
        described[k].neighbours.push_back(static_cast<int>(j));
      }
    }
  }
}

}  // namespace

void ColorLineSegmentaton::clusterLineSegments(int method, const cv::Mat& image,
                                               const std::vector<cv::Vec4f>& segments,
                                               std::vector<NormFormLine>& lines, int pruneMethod,
                                               double supportRatio, double distanceLimit) {
  // Any other method leaves `lines` as it was, without even pruning it. The support ratio and
  // distance limit affect method 0 alone.
  if (method == 0) {
    clusterColorLineSements(image, segments, lines, pruneMethod, supportRatio, distanceLimit);
  } else if (method == 1) {
    clusterHoughLineSements(image, segments, lines, pruneMethod);
  }
}

void ColorLineSegmentaton::clusterColorLineSements(const cv::Mat& image,
                                                   const std::vector<cv::Vec4f>& segments,
                                                   std::vector<NormFormLine>& lines,
                                                   int pruneMethod, double supportRatio,
                                                   double distanceLimit) {
  std::vector<ClusteredSegment> described = describeSegments(segments);
  linkNeighbours(segments, described, distanceLimit);
  // The bar scales with the shorter side: a ratio of 0.1 on a 1000 by 600 image asks for more than
  // 60 pixels of summed length.
  const double leastSupport = supportRatio * std::min(image.rows, image.cols);
  std::vector<bool> taken(segments.size(), false);
  for (size_t j = 0; j < segments.size(); ++j) {
    const ClusteredSegment& seed = described[j];
    double support = seed.length;
    // Counts direct neighbours only. Links are not followed further, so a chain of slightly
    // shifted segments does not collapse into one line through this sum.
    for (const int k : seed.neighbours) support += described[k].length;
    // A taken segment cannot seed a line of its own, so input order decides which segment of a
    // cluster becomes the seed. One that fails on support stays free to join another line.
    if (taken[j] || !(support > leastSupport)) continue;
    if (seed.neighbours.empty()) {
      lines.emplace_back(seed.foot, static_cast<float>(seed.length),
                         std::vector<cv::Vec4f>{segments[j]});
    } else {
      // Neighbours taken by an earlier line still join this one.
      auto weight = static_cast<float>(seed.length);
      // Foot points are averaged by segment length, so long segments dominate. A foot of (100, 0)
      // with length 30 and one of (104, 0) with length 10 give 4040 / 40 = 101.
      cv::Point2f weighted = seed.foot * static_cast<float>(seed.length);
      // The seed goes first, and that position matters: the overload of
      // fastClusterHoughLineSements() that takes lines keeps only the first segment.
      std::vector<cv::Vec4f> members{segments[j]};
      for (const int k : seed.neighbours) {
        weight += static_cast<float>(described[k].length);
        weighted += described[k].foot * static_cast<float>(described[k].length);
        members.push_back(segments[k]);
      }
      lines.emplace_back(weighted / weight, weight, members);
    }
    taken[j] = true;
    for (const int k : seed.neighbours) taken[k] = true;
  }
  // New lines were appended, so the pruning also ranks and may discard lines that the caller had
  // in the list beforehand.
  pruneLines(lines, pruneMethod);
}

namespace {

// The angle groups of lines given by their foot points and weights, as indices.
struct AngleGroups {
  // The two lists run in step: orthogonals[g] belongs to members[g], and both hold indices into
  // the foot points.
  std::vector<std::vector<int>> members;
  std::vector<std::vector<int>> orthogonals;
};

// Histograms the folded directions, turns each run of busy bins into a group, and then looks for
// the lines perpendicular to each group.
AngleGroups groupByAngle(const std::vector<cv::Point2f>& feet, const std::vector<float>& weights) {
  std::vector<std::vector<int>> listed(kGroupBins);
  int wrapped = 0;
  for (size_t i = 0; i < feet.size(); ++i) {
    float angle = footAngle(feet[i]);
    if (angle < 0) angle += 180;
    const int bin = static_cast<int>(angle);
    listed[bin - kLowestBin].push_back(static_cast<int>(i));
    // Lines near the seam are listed a second time half a turn away: bin 178 also goes into -2,
    // and bin 1 into 181. This lets directions of 179 and 1 fall in adjacent bins, but it also
    // means that one line can appear in two groups.
    if (bin > 177 || bin <= 2) {
      listed[(bin > 177 ? bin - 180 : bin + 180) - kLowestBin].push_back(static_cast<int>(i));
      ++wrapped;
    }
  }
  // The second listings count towards the average: 175 lines with 10 of them repeated make the
  // share 1, so a bin needs two entries to be busy.
  const double share = static_cast<double>(feet.size() + wrapped) / 185.0;
  std::vector<double> busy(kGroupBins);
  for (int b = 0; b < kGroupBins; ++b) busy[b] = listed[b].size() > share ? 1.0 : 0.0;
  std::vector<double> smoothed = busy;
  // Only whether the result is zero matters below. Runs separated by one or two idle bins merge
  // into one group, while three idle bins keep them apart.
  for (int b = 1; b < kGroupBins - 1; ++b) smoothed[b] = (busy[b - 1] + busy[b] + busy[b + 1]) / 3;

  AngleGroups groups;
  const auto close = [&](int start, int end) {
    std::vector<int> members;
    for (int b = start; b <= end; ++b)
      members.insert(members.end(), listed[b].begin(), listed[b].end());
    if (members.size() > static_cast<size_t>(ColorLineSegmentaton::MAXNUMLINESINAGROUP)) {
      // An oversized group keeps its heaviest lines, and only then is it ordered by weight; a
      // smaller one stays in the order of its bins.
      std::sort(members.begin(), members.end(),
                [&weights](int a, int b) { return weights[a] > weights[b]; });
      members.resize(ColorLineSegmentaton::MAXNUMLINESINAGROUP);
    }
    groups.members.push_back(std::move(members));
  };
  int start = -1;
  for (int b = 0; b < kGroupBins; ++b) {
    if (start < 0) {
      if (smoothed[b] > 0 && b < kGroupBins - 1) start = b;
    } else if (smoothed[b] == 0) {
      close(start, b - 1);
      start = -1;
    }
  }
  // Closes a group that is still open at the top of the histogram.
  if (start >= 0) close(start, kGroupBins - 1);

  std::vector<cv::Point2f> normals;
  for (const cv::Point2f& foot : feet) {
    normals.push_back(foot /
                      static_cast<float>(cv::norm(foot) + ColorLineSegmentaton::DOUBLEFLOOR));
  }
  // A line within the permitted deviation of a right angle has a sine of at least the cosine of
  // that deviation. A deviation of 10 degrees, for example, would require 0.985.
  const double leastSine = std::cos(ColorLineSegmentaton::MAXANGLEVAR * std::numbers::pi / 180);
  for (const std::vector<int>& members : groups.members) {
    std::vector<bool> isMember(feet.size(), false);
    for (const int m : members) isMember[m] = true;
    std::vector<bool> listedAlready(feet.size(), false);
    std::vector<int> orthogonal;
    for (const int m : members) {
      for (size_t i = 0; i < feet.size(); ++i) {
        // Lines of the group itself are never candidates. Being perpendicular to a single member
        // is enough, and the flag keeps a line that suits several members from being listed
        // repeatedly.
        if (isMember[i] || listedAlready[i]) continue;
        const float sine = normals[i].y * normals[m].x - normals[i].x * normals[m].y;
        if (std::abs(sine) >= leastSine) {
          listedAlready[i] = true;
          orthogonal.push_back(static_cast<int>(i));
        }
      }
    }
    // Added even when empty, so that the index g keeps matching the group.
    groups.orthogonals.push_back(std::move(orthogonal));
  }
  return groups;
}

}  // namespace

void ColorLineSegmentaton::fastClusterHoughLineSements(const cv::Mat& edges,
                                                       std::vector<float>& votes,
                                                       LineGroups& groups, LineGroups& orthogonals,
                                                       double ratio) {
  std::vector<cv::Vec3f> houghLines;
  // The limit passed here follows the shorter side: a ratio of 0.25 on an edge image of 1000 by
  // 600 gives 150.
  findHoughLines(edges, 1, kDegree, static_cast<int>(std::min(edges.rows, edges.cols) * ratio),
                 houghLines, MAXNUMLINES, 0, std::numbers::pi, false);
  // From here index i means the same line in the Hough result, `votes`, `segments` and `feet`; the
  // groups refer to lines by it.
  votes.resize(houghLines.size());
  std::vector<cv::Vec4f> segments;
  std::vector<cv::Point2f> feet;
  for (size_t i = 0; i < houghLines.size(); ++i) {
    votes[i] = houghLines[i][2];
    segments.push_back(longSegment(houghLines[i]));
    feet.push_back(footPoint(segments.back()));
  }
  const AngleGroups found = groupByAngle(feet, votes);
  const auto make = [&](const std::vector<int>& indices) {
    std::vector<NormFormLine> made;
    for (const int i : indices)
      made.emplace_back(feet[i], votes[i], std::vector<cv::Vec4f>{segments[i]});
    return made;
  };
  // Earlier contents are replaced, and the two outputs end up with equal length. A line found in
  // several groups is copied into each.
  groups.clear();
  orthogonals.clear();
  for (size_t g = 0; g < found.members.size(); ++g) {
    groups.push_back(make(found.members[g]));
    orthogonals.push_back(make(found.orthogonals[g]));
  }
}

void ColorLineSegmentaton::fastClusterHoughLineSements(const std::vector<NormFormLine>& lines,
                                                       LineGroups& groups,
                                                       LineGroups& orthogonals) {
  std::vector<cv::Point2f> feet;
  std::vector<float> weights;
  for (const NormFormLine& line : lines) {
    feet.push_back(line.footPoint);
    weights.push_back(line.weight);
  }
  const AngleGroups found = groupByAngle(feet, weights);
  const auto make = [&lines](const std::vector<int>& indices) {
    std::vector<NormFormLine> made;
    for (const int i : indices) {
      // Rebuilds the line from its foot point and weight with its first segment alone, so each
      // input line must have at least one segment. The profile is counted along that first
      // segment, so it remains valid for the copy.
      NormFormLine line(lines[i].footPoint, lines[i].weight, {lines[i].segments.front()});
      line.profile = lines[i].profile;
      made.push_back(std::move(line));
    }
    return made;
  };
  groups.clear();
  orthogonals.clear();
  for (size_t g = 0; g < found.members.size(); ++g) {
    groups.push_back(make(found.members[g]));
    orthogonals.push_back(make(found.orthogonals[g]));
  }
}

void ColorLineSegmentaton::convertoNormPoint(const cv::Point2f& origin, const cv::Vec4f& segment,
                                             cv::Point2f& offset) {
  // The segment needs a non-zero length, because it is the divisor for the unit direction.
  const auto length = static_cast<float>(segmentLength(segment));
  const float ux = (segment[2] - segment[0]) / length;
  const float uy = (segment[3] - segment[1]) / length;
  // The signed distance between `origin` and the line, the sign telling the side. For the origin
  // (0, 0) and a segment from (0, 5) to (10, 5), e is -5 and the offset becomes (0, -1) * -5 = (0,
  // 5).
  float e = (segment[0] - origin.x) * uy - (segment[1] - origin.y) * ux;
  // A line through the origin would give a zero offset, from which no normal can be derived. The
  // distance is raised to a minimum, with its sign kept so that the offset stays on the same side.
  if (std::abs(e) < LENGTHFLOOR) e = static_cast<float>(std::copysign(LENGTHFLOOR, e));
  offset = cv::Point2f(uy, -ux) * e;
}

}  // namespace tavex::vel::xqpx::detection::detail
