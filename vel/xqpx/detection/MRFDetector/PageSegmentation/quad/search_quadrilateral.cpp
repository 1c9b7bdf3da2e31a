#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/search_quadrilateral.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/quadrilateral_angles.h"
#include "vel/xqpx/detection/quadrilateral_geometry.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

int angleBin(const NormFormLine& line) { return static_cast<int>(line.angle); }

using AngleMarks = std::array<bool, SearchQuadrilateral::ANGLETABLESIZE>;

// The lines paired with their offsets along `direction`, ascending; the outer thirds go to `low`
// and `high`.
void splitByOffset(const std::vector<NormFormLine>& lines, cv::Point2f direction,
                   std::vector<NormFormLine>& low, std::vector<NormFormLine>& high) {
  std::vector<std::pair<float, int>> offsets;
  for (size_t i = 0; i < lines.size(); ++i) {
    offsets.emplace_back(lines[i].footPoint.dot(direction), static_cast<int>(i));
  }
  std::sort(offsets.begin(), offsets.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const size_t third = offsets.size() / 3;
  for (size_t k = 0; k < third; ++k) low.push_back(lines[offsets[k].second]);
  for (size_t k = 2 * third; k < offsets.size(); ++k) high.push_back(lines[offsets[k].second]);
}

cv::Point2f unitFoot(const NormFormLine& line) {
  const double length = std::sqrt(static_cast<double>(line.footPoint.x) * line.footPoint.x +
                                  static_cast<double>(line.footPoint.y) * line.footPoint.y);
  return line.footPoint / static_cast<float>(length);
}

}  // namespace

SearchQuadrilateral::SearchQuadrilateral(int width, int height,
                                         const PageSegmentationConfigurationDetail& configuration)
    : m_configuration(configuration),
      m_imageArea(static_cast<double>(width * height)),
      m_width(width),
      m_height(height) {}

void SearchQuadrilateral::prepare() { m_imageArea = static_cast<double>(m_width * m_height); }

int SearchQuadrilateral::minDistance() const {
  return static_cast<int>(std::min(m_width, m_height) * m_configuration.miniLengthThreshold);
}

double SearchQuadrilateral::parallelThreshold() const {
  return std::cos(m_configuration.maxAngleDeviation * std::numbers::pi / 180);
}

bool SearchQuadrilateral::checkFourAngles(const std::vector<cv::Point2f>& corners, bool scanner) {
  for (const cv::Point2f& corner : corners) {
    if (corner.x < 0 || corner.y < 0) return false;
  }
  double longest = 0;
  for (int i = 0; i < 4; ++i) {
    longest = std::max(longest, cv::norm(corners[(i + 1) % 4] - corners[i]) + DOUBLEFLOOR);
  }
  if (longest < MINISIZE) return false;
  const double tolerance = scanner ? SCANSTRAIGHTANGLEDIV : STRAIGHTANGLEDIV;
  const std::array<double, 4> angles = interiorAngles(corners, AngleRounding::kUnitInDouble);
  return std::none_of(angles.begin(), angles.end(),
                      [tolerance](double angle) { return std::abs(90 - angle) >= tolerance; });
}

bool SearchQuadrilateral::checkAreaValid(const Quadrilateral& quadrilateral) const {
  const double share = quadrilateral.Area() / m_imageArea;
  return share >= AREALOW && share <= AREAHIGH;
}

float SearchQuadrilateral::checkAspects(float aspect, bool& hasRatios) const {
  hasRatios = false;
  float deviation = std::numeric_limits<float>::max();
  for (const float ratio : m_configuration.aspectRatios) {
    if (ratio <= 0) continue;
    deviation = std::min(deviation, std::abs(aspect - ratio) / ratio);
    hasRatios = true;
  }
  return deviation;
}

bool SearchQuadrilateral::checkSimilarity(const Quadrilateral& a, const Quadrilateral& b,
                                          double threshold) {
  if (a.corners.size() < 4 || b.corners.size() < 4) return false;
  for (int k = 1; k <= 4; ++k) {
    const cv::Point2f ea = a.corners[k % 4] - a.corners[k - 1];
    const cv::Point2f eb = b.corners[k % 4] - b.corners[k - 1];
    const double cosine =
        ea.dot(eb) / ((cv::norm(ea) + DOUBLEFLOOR) * (cv::norm(eb) + DOUBLEFLOOR));
    if (!(std::abs(cosine) >= threshold)) return false;
  }
  return true;
}

double SearchQuadrilateral::CArea(const std::vector<cv::Point2f>& points) {
  return quadrilateralArea(points);
}

double SearchQuadrilateral::getArea(const Quadrilateral& quadrilateral) {
  return cv::contourArea(quadrilateral.corners);
}

bool SearchQuadrilateral::plausibleCorners(const NormFormLine& l1, const NormFormLine& l3,
                                           const NormFormLine& l2, const NormFormLine& l4) const {
  std::vector<cv::Point2f> corners = {l1.Intersect(l3), l3.Intersect(l2), l2.Intersect(l4),
                                      l4.Intersect(l1)};
  for (const cv::Point2f& corner : corners) {
    if (corner.x < 0 || corner.y < 0) return false;
  }
  orderPoints(corners);
  if (!checkFourAngles(corners, false)) return false;
  const double share = quadrilateralArea(corners) / m_imageArea;
  return share >= AREALOW && share <= AREAHIGH;
}

void SearchQuadrilateral::evaluate(const NormFormLine& l1, const NormFormLine& l3,
                                   const NormFormLine& l2, const NormFormLine& l4,
                                   const Flags& flags, int width, int height,
                                   Quadrilateral& candidate, Best& best) {
  candidate.ComputeFourCorners(l1, l3, l2, l4);
  bool hasRatios = false;
  const float deviation = checkAspects(candidate.AspectRatio(), hasRatios);
  const double score = candidate.ConfidenceValue(m_configuration.useAngleInRanking, width, height,
                                                 flags.useLineWeights, flags.scanner,
                                                 flags.weightsOnly, flags.useProfiles);
  if (score > best.score && (!hasRatios || deviation < m_configuration.relativeAspectRatioError)) {
    best.result = candidate;
    best.score = score;
    m_found = true;
  }
}

bool SearchQuadrilateral::plausibleResult(const Quadrilateral& result) const {
  return checkFourAngles(result.corners, false) && checkAreaValid(result);
}

Quadrilateral SearchQuadrilateral::searchA(const Lines& lines, int mode, bool useLineWeights,
                                           bool scanner, bool weightsOnly, bool useProfiles) {
  prepare();
  const int minDist = minDistance();
  const double cosThr = parallelThreshold();
  const int limit = mode == 3 ? NUMLINES2 : (mode == 4 ? NUMLINES1 : 0);
  if (mode >= 3 && lines.size() > static_cast<size_t>(limit)) {
    Lines g1, g2, g3, g4;
    pruneLineCandidates(lines, cosThr, g1, g2, g3, g4);
    return searchBestTetragon(minDist, g1, g2, g3, g4, useLineWeights, scanner, weightsOnly,
                              useProfiles);
  }
  return searchBestTetragonB(cosThr, minDist, lines, useLineWeights, scanner, weightsOnly,
                             useProfiles);
}

Quadrilateral SearchQuadrilateral::searchD(const LineGroups& groups, int /*unused*/,
                                           bool useLineWeights, bool scanner, bool weightsOnly,
                                           bool useProfiles) {
  prepare();
  return searchBestTetragonC(parallelThreshold(), minDistance(), groups, useLineWeights, scanner,
                             weightsOnly, useProfiles);
}

void SearchQuadrilateral::pruneLineCandidates(const Lines& lines, double cosThr, Lines& out1,
                                              Lines& out2, Lines& out3, Lines& out4) {
  std::array<int, ANGLETABLESIZE> histogram{};
  for (const NormFormLine& line : lines) ++histogram[angleBin(line)];
  if (lines.empty()) return;
  const int peak =
      static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
  const auto reference = std::find_if(
      lines.begin(), lines.end(), [peak](const NormFormLine& l) { return angleBin(l) == peak; });
  const NormFormLine& r = reference != lines.end() ? *reference : lines.front();
  Lines parallel;
  for (const NormFormLine& line : lines) {
    if (static_cast<double>(r.NormSimilarity(line)) > cosThr) parallel.push_back(line);
  }
  if (parallel.empty()) return;
  splitByOffset(parallel, unitFoot(r), out1, out2);
  Lines orthogonal;
  NormFormLine::FindOrthogonalLines(lines, orthogonal, r, static_cast<float>(cosThr));
  if (orthogonal.empty()) return;
  const NormFormLine* r2 = &orthogonal.front();
  for (const NormFormLine& line : orthogonal) {
    if (histogram[angleBin(line)] > histogram[angleBin(*r2)]) r2 = &line;
  }
  splitByOffset(orthogonal, unitFoot(*r2), out3, out4);
}

Quadrilateral SearchQuadrilateral::searchBestTetragon(double minDist, const Lines& g1,
                                                      const Lines& g2, const Lines& g3,
                                                      const Lines& g4, bool useLineWeights,
                                                      bool scanner, bool weightsOnly,
                                                      bool useProfiles) {
  const Flags flags{useLineWeights, scanner, weightsOnly, useProfiles};
  m_found = false;
  Best best;
  Quadrilateral candidate;
  AngleMarks marks{};
  for (const NormFormLine& l1 : g1) {
    if (marks[angleBin(l1)]) continue;
    for (const NormFormLine& l2 : g2) {
      if (!(l1.LinesDistance(l2) >= minDist)) continue;
      for (const NormFormLine& l3 : g3) {
        marks[angleBin(l3)] = true;
        for (const NormFormLine& l4 : g4) {
          if (!(l3.LinesDistance(l4) >= minDist) || !plausibleCorners(l1, l3, l2, l4)) continue;
          evaluate(l1, l3, l2, l4, flags, m_width, m_height, candidate, best);
        }
      }
    }
  }
  return best.result;
}

Quadrilateral SearchQuadrilateral::searchBestTetragonB(double cosThr, double minDist,
                                                       const Lines& lines, bool useLineWeights,
                                                       bool scanner, bool weightsOnly,
                                                       bool useProfiles) {
  const Flags flags{useLineWeights, scanner, weightsOnly, useProfiles};
  m_found = false;
  Best best;
  Quadrilateral candidate;
  AngleMarks marks{};
  std::vector<int> orthogonal;
  for (size_t i = 0; i < lines.size(); ++i) {
    const NormFormLine& l1 = lines[i];
    if (marks[angleBin(l1)]) continue;
    // The lines orthogonal to l1 serve every l2 paired with it.
    orthogonal.clear();
    NormFormLine::FindOrthogonalLines(lines, orthogonal, l1, static_cast<float>(cosThr));
    if (orthogonal.empty()) continue;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const NormFormLine& l2 = lines[j];
      if (!(l1.LinesDistance(l2) >= minDist) ||
          !(static_cast<double>(l1.NormSimilarity(l2)) > cosThr)) {
        continue;
      }
      for (size_t k = 0; k < orthogonal.size(); ++k) {
        const NormFormLine& l3 = lines[orthogonal[k]];
        marks[angleBin(l3)] = true;
        for (size_t m = k + 1; m < orthogonal.size(); ++m) {
          const NormFormLine& l4 = lines[orthogonal[m]];
          if (!(l3.LinesDistance(l4) >= minDist) ||
              !(static_cast<double>(l3.NormSimilarity(l4)) > cosThr) ||
              !plausibleCorners(l1, l3, l2, l4)) {
            continue;
          }
          evaluate(l1, l3, l2, l4, flags, m_width, m_height, candidate, best);
        }
      }
    }
  }
  m_found = plausibleResult(best.result);
  return best.result;
}

Quadrilateral SearchQuadrilateral::searchBestTetragonC(double cosThr, double minDist,
                                                       const LineGroups& groups,
                                                       bool useLineWeights, bool scanner,
                                                       bool weightsOnly, bool useProfiles) {
  const Flags flags{useLineWeights, scanner, weightsOnly, useProfiles};
  m_found = false;
  Best best;
  Quadrilateral candidate;
  AngleMarks marks{};
  const auto parallelAndApart = [cosThr, minDist](const NormFormLine& a, const NormFormLine& b) {
    return a.LinesDistance(b) >= minDist && static_cast<double>(a.NormSimilarity(b)) > cosThr;
  };
  for (const NormFormLine& l1 : groups[0]) {
    if (marks[angleBin(l1)]) continue;
    for (const NormFormLine& l2 : groups[2]) {
      if (!parallelAndApart(l1, l2)) continue;
      for (const NormFormLine& l3 : groups[1]) {
        marks[angleBin(l3)] = true;
        for (const NormFormLine& l4 : groups[3]) {
          if (!parallelAndApart(l3, l4) || !plausibleCorners(l1, l3, l2, l4)) continue;
          evaluate(l1, l3, l2, l4, flags, m_width, m_height, candidate, best);
        }
      }
    }
  }
  m_found = plausibleResult(best.result);
  return best.result;
}

Quadrilateral SearchQuadrilateral::searchC(const LineGroups& groups, const LineGroups& orthogonals,
                                           const cv::Mat& mask, bool useLineWeights, bool scanner,
                                           bool weightsOnly, bool useProfiles) {
  prepare();
  const int minDist = minDistance();
  m_found = false;
  const double parallel = std::cos((scanner ? SCANANGLESIM : ANGLESIM) * DG2RAD);
  const double pairSimilarity = scanner ? std::cos(SCANANGLESIM * DG2RAD) : MINISIM;
  const Flags flags{useLineWeights, scanner, weightsOnly, useProfiles};
  Best best;
  Quadrilateral candidate;
  for (size_t g = 0; g < groups.size(); ++g) {
    const Lines& group = groups[g];
    const Lines& orthogonal = orthogonals[g];
    for (size_t i = 0; i < group.size(); ++i) {
      for (size_t j = i + 1; j < group.size(); ++j) {
        if (!(group[i].NormSimilarity(group[j]) > parallel) ||
            !(group[i].LinesDistance(group[j]) >= minDist)) {
          continue;
        }
        for (size_t k = 0; k < orthogonal.size(); ++k) {
          for (size_t m = k + 1; m < orthogonal.size(); ++m) {
            if (!(orthogonal[k].LinesDistance(orthogonal[m]) >= minDist) ||
                !(orthogonal[k].NormSimilarity(orthogonal[m]) > pairSimilarity) ||
                !plausibleCorners(group[i], orthogonal[k], group[j], orthogonal[m])) {
              continue;
            }
            evaluate(group[i], orthogonal[k], group[j], orthogonal[m], flags, mask.cols, mask.rows,
                     candidate, best);
          }
        }
      }
    }
  }
  return best.result;
}

Quadrilateral SearchQuadrilateral::searchB(const Lines& lines, const cv::Mat& mask,
                                           bool useLineWeights) {
  prepare();
  const int minDist = minDistance();
  m_found = false;
  const double parallel = std::cos(ANGLESIM * DG2RAD);
  const Flags flags{useLineWeights, false, false, false};
  Best best;
  Quadrilateral candidate;
  std::vector<int> orthogonal;
  for (size_t i = 0; i < lines.size(); ++i) {
    orthogonal.clear();
    NormFormLine::FindOrthogonalLines(lines, orthogonal, lines[i], static_cast<float>(MINISIM));
    for (size_t j = i + 1; j < lines.size(); ++j) {
      if (!(lines[i].LinesDistance(lines[j]) >= minDist) ||
          !(lines[i].NormSimilarity(lines[j]) > parallel)) {
        continue;
      }
      for (size_t k = 0; k < orthogonal.size(); ++k) {
        for (size_t m = k + 1; m < orthogonal.size(); ++m) {
          const NormFormLine& l3 = lines[orthogonal[k]];
          const NormFormLine& l4 = lines[orthogonal[m]];
          if (!(l3.LinesDistance(l4) >= minDist) || !(l3.NormSimilarity(l4) > MINISIM)) continue;
          evaluate(lines[i], l3, lines[j], l4, flags, mask.cols, mask.rows, candidate, best);
        }
      }
    }
  }
  return best.result;
}

}  // namespace tavex::vel::xqpx::detection::detail
