// The second pass of the quadrilateral search: a larger quadrilateral of the first one's shape,
// on lines in bands just outside its sides.
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/search_quadrilateral.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

float signedDistance(const NormFormLine& line, cv::Point2f point) {
  return point.x * line.cosTheta + point.y * line.sinTheta - line.rho;
}

// The point reached from `corner` by moving away from `neighbour` by `margin` of their distance.
cv::Point2f outward(cv::Point2f corner, cv::Point2f neighbour, double margin) {
  const cv::Point2f away = corner - neighbour;
  const double length = cv::norm(away);
  const cv::Point2f unit = away / static_cast<float>(length + 1e-30);
  return corner + unit * static_cast<float>(margin * length);
}

struct Candidate {
  Quadrilateral quadrilateral;
  float support = 0;
  double ratio = 0;
  bool similar = false;
};

int chooseCandidate(std::vector<Candidate>& candidates, const Quadrilateral& first,
                    double firstArea, double cosC);

}  // namespace

void SearchQuadrilateral::searchLineInRange(const cv::Point_<float>& p1,
                                            const cv::Point_<float>& p2,
                                            const cv::Point_<float>& p3,
                                            const cv::Point_<float>& p4,
                                            const Quadrilateral& quadrilateral, const Lines& lines,
                                            Lines& bandLines) const {
  const cv::Point2f inner = (p1 + p2) * 0.5f;
  const cv::Point2f outer = (p3 + p4) * 0.5f;
  NormFormLine reference;
  for (int i = 0; i < 4; ++i) {
    const double own = std::abs(signedDistance(quadrilateral.lines[i], inner));
    bool strictlyNearest = true;
    for (int j = 0; j < 4; ++j) {
      if (j != i && !(own < std::abs(signedDistance(quadrilateral.lines[j], inner)))) {
        strictlyNearest = false;
      }
    }
    if (strictlyNearest) {
      reference = quadrilateral.lines[i];
      break;
    }
  }
  const double cosC = std::cos(m_configuration.corridorMaxAngleDeviation * std::numbers::pi / 180);
  Lines result{reference};
  for (const NormFormLine& line : lines) {
    const bool crossesMidline =
        static_cast<double>(signedDistance(line, outer)) * signedDistance(line, inner) <= 0;
    const bool crossesEdge =
        static_cast<double>(signedDistance(line, p2)) * signedDistance(line, p4) <= 0;
    const bool alongReference =
        static_cast<double>(std::abs(line.cosTheta * reference.cosTheta +
                                     line.sinTheta * reference.sinTheta)) > cosC;
    const double difference = static_cast<double>(std::abs(line.cosTheta - reference.cosTheta)) +
                              std::abs(line.sinTheta - reference.sinTheta) +
                              std::abs(line.rho - reference.rho);
    if (crossesMidline && crossesEdge && alongReference && difference > FLOATFLOOR) {
      result.push_back(line);
    }
  }
  bandLines = std::move(result);
}

Quadrilateral SearchQuadrilateral::searchASecondPass(const Lines& lines, Quadrilateral& first,
                                                     bool scanner) {
  const std::vector<cv::Point2f>& c = first.corners;
  const double margin = m_configuration.corridorMargin;
  Lines top, right, bottom, left;
  searchLineInRange(c[0], c[1], outward(c[0], c[3], margin), outward(c[1], c[2], margin), first,
                    lines, top);
  searchLineInRange(c[2], c[1], outward(c[2], c[3], margin), outward(c[1], c[0], margin), first,
                    lines, right);
  searchLineInRange(c[2], c[3], outward(c[2], c[1], margin), outward(c[3], c[0], margin), first,
                    lines, bottom);
  searchLineInRange(c[0], c[3], outward(c[0], c[1], margin), outward(c[3], c[2], margin), first,
                    lines, left);

  const double firstArea = getArea(first);
  const bool useAngle = m_configuration.useAngleInRanking;
  first.ConfidenceValue(useAngle, m_width, m_height, false, scanner, false, false);
  m_imageArea = static_cast<double>(m_width * m_height);
  double bestArea = firstArea + DOUBLEFLOOR;
  const double cosC = std::cos(m_configuration.corridorMaxAngleDeviation * std::numbers::pi / 180);

  std::vector<Candidate> candidates;
  Quadrilateral q;
  for (const NormFormLine& t : top) {
    for (const NormFormLine& b : bottom) {
      for (const NormFormLine& l : left) {
        for (const NormFormLine& r : right) {
          q.ComputeFourCorners(t, l, b, r);
          if (!checkFourAngles(q, false)) continue;
          const double share = q.Area() / m_imageArea;
          if (share < AREALOW || share > AREAHIGH) continue;
          bool hasRatios = false;
          const float deviation = checkAspects(q.AspectRatio(), hasRatios);
          const float score =
              q.ConfidenceValue(useAngle, m_width, m_height, false, false, false, false);
          const double area = getArea(q);
          if (score > MINICFFLOOR && area >= bestArea &&
              (!hasRatios || deviation < m_configuration.relativeAspectRatioError)) {
            Candidate& kept = candidates.emplace_back();
            kept.quadrilateral = q;
            bestArea = area;
          }
        }
      }
    }
  }
  if (candidates.empty()) return first;
  const int chosen = chooseCandidate(candidates, first, firstArea, cosC);
  return chosen <= 0 ? first : candidates[chosen].quadrilateral;
}

namespace {

// The best supported candidate of about the first one's size and of its shape, then the last
// larger one that is nearly as well supported; -1 when none qualifies.
int chooseCandidate(std::vector<Candidate>& candidates, const Quadrilateral& first,
                    double firstArea, double cosC) {
  for (Candidate& candidate : candidates) {
    for (const float support : candidate.quadrilateral.edgeSupports) candidate.support += support;
    candidate.ratio =
        candidate.quadrilateral.Area() / (firstArea + SearchQuadrilateral::DOUBLEFLOOR);
    candidate.similar = SearchQuadrilateral::checkSimilarity(candidate.quadrilateral, first, cosC);
  }
  const auto sizeAndShape = [](const Candidate& candidate) {
    return candidate.similar && candidate.ratio > SearchQuadrilateral::LOWERAREARATIO &&
           candidate.ratio < SearchQuadrilateral::UPPERAREARATIO;
  };
  float mostSupport = 0;
  int best = -1;
  for (size_t j = 0; j < candidates.size(); ++j) {
    if (candidates[j].support > mostSupport && sizeAndShape(candidates[j])) {
      mostSupport = candidates[j].support;
      best = static_cast<int>(j);
    }
  }
  if (best < 0) return -1;
  const auto bestArea = static_cast<float>(candidates[best].quadrilateral.Area());
  int chosen = best;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (static_cast<int>(i) != best &&
        candidates[i].support > SearchQuadrilateral::MAXRELATIVECF * mostSupport &&
        sizeAndShape(candidates[i]) && candidates[i].quadrilateral.Area() > bestArea) {
      chosen = static_cast<int>(i);
    }
  }
  // Index 0 answers with the first pass's own quadrilateral.
  return chosen;
}

}  // namespace

}  // namespace tavex::vel::xqpx::detection::detail
