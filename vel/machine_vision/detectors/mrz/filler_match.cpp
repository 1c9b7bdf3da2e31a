#include "vel/machine_vision/detectors/mrz/filler_match.h"

#include <algorithm>
#include <numeric>
#include <opencv2/imgproc.hpp>

#include "numeric/side_boundary.h"
#include "vel/machine_vision/detectors/mrz/filler_shapes.h"

namespace tavex::vel::machine_vision {
namespace {

// The best matches of a zone may be flukes; the next few decide.
constexpr size_t kIgnoredMatches = 2;
constexpr size_t kCountedMatches = 3;

constexpr int kInkLevel = 128;

// How well the characters seen so far match the filler when it points one way.
class FillerScores {
 public:
  explicit FillerScores(bool mirrored) : m_templates(fillerTemplates(mirrored)) {}

  void add(const cv::Mat& character) {
    m_distances.push_back(std::min(cv::norm(character, m_templates[0], cv::NORM_L1),
                                   cv::norm(character, m_templates[1], cv::NORM_L1)));
  }

  // Lower is better. Of too few characters, none is ignored.
  double distance() {
    std::ranges::sort(m_distances);
    const size_t end = std::min(m_distances.size(), kIgnoredMatches + kCountedMatches);
    const size_t first = end - std::min(end, kCountedMatches);
    return std::accumulate(m_distances.data() + first, m_distances.data() + end, 0.0);
  }

 private:
  const std::array<cv::Mat1b, 2>& m_templates;
  std::vector<double> m_distances;
};

// Around the ink; the whole image when there is none.
cv::Rect findMinimumBoundingBox(const cv::Mat& image) {
  const cv::Rect ink = cv::boundingRect(image > kInkLevel);
  return ink.empty() ? cv::Rect({}, image.size()) : ink;
}

// A character turned anticlockwise and stretched to the size of the templates.
cv::Mat normalised(const cv::Mat& character, double degrees) {
  const cv::Mat turned = levelCharacter(character, degrees, false);
  cv::Mat stretched;
  cv::resize(turned(findMinimumBoundingBox(turned)), stretched, {kFillerWidth, kFillerHeight});
  return stretched;
}

}  // namespace

MrzDocumentTop orientationMatch(const cv::Mat& binary, const TextLines& zone) {
  if (zone.lines.empty()) return MrzDocumentTop::kUnknown;
  const double tilt = numeric::angle_of_slope(zone.slope);
  // A rising slope leans a horizontal line clockwise, but a vertical one anticlockwise.
  const double degrees = zone.horizontal ? tilt : -tilt - 90;
  FillerScores upright(false);
  FillerScores mirrored(true);
  for (const TextLine& line : zone.lines) {
    if (line.size() < 2) return MrzDocumentTop::kUnknown;
    for (const cv::Rect& box : line) {
      const cv::Mat character = normalised(binary(box), degrees);
      upright.add(character);
      mirrored.add(character);
    }
  }
  if (upright.distance() < mirrored.distance()) {
    return zone.horizontal ? MrzDocumentTop::kUp : MrzDocumentTop::kLeft;
  }
  return zone.horizontal ? MrzDocumentTop::kDown : MrzDocumentTop::kRight;
}

}  // namespace tavex::vel::machine_vision
