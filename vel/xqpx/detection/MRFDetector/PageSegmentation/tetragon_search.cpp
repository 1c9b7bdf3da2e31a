// One working image to one page quadrilateral: line segments, candidate lines from two clustering
// variants, the better of their quadrilaterals, and its refinement by the second pass.
#include <future>

#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/search_quadrilateral.h"
#include "vel/xqpx/detection/quadrilateral_geometry.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr int kSegmentLists = 2;
constexpr int kCorners = 4;

double foundArea(const QuadrilateralLines& result) {
  const Quadrilateral& q = result.quadrilateral;
  return result.found && !q.edgeRatios.empty() && q.corners.size() == kCorners ? q.Area() : 0;
}

}  // namespace

bool PageSegmentationDetail::corridor(std::vector<cv::Point_<float>>& points) const {
  const PageSegmentationConfigurationDetail& configuration = settings();
  if (configuration.corridorFourCornersXs.size() < kCorners ||
      configuration.corridorFourCornersYs.size() < kCorners) {
    return false;
  }
  points.clear();
  for (int i = 0; i < kCorners; ++i) {
    points.emplace_back(configuration.corridorFourCornersXs[i],
                        configuration.corridorFourCornersYs[i]);
  }
  for (int i = 0; i < kCorners; ++i) {
    for (int j = i + 1; j < kCorners; ++j) {
      if (points[i] == points[j]) return false;
    }
  }
  return true;
}

bool PageSegmentationDetail::detectTetragon(const cv::Mat& image, float scale, bool lineFlag,
                                            LineGroups& groups,
                                            std::vector<cv::Point_<float>>& cornersOut,
                                            std::vector<float>& confidences) {
  const PageSegmentationConfigurationDetail& configuration = settings();
  if (configuration.useMultiCores) {
    ColorLineSegmentaton::parallelDetectColorLineSegments(image, groups, kSegmentLists, lineFlag,
                                                          configuration.binThreshold);
  } else {
    ColorLineSegmentaton::detectColorLineSegments(image, groups, kSegmentLists, lineFlag,
                                                  configuration.binThreshold);
  }
  Quadrilateral quadrilateral;
  bool found = false;
  std::vector<NormFormLine> lines;
  std::vector<cv::Point_<float>> corridorPoints;
  if (configuration.useCorridor && corridor(corridorPoints)) {
    ColorLineSegmentaton::clusterColorLineSements(image, groups[0], lines, configuration.speedMode,
                                                  configuration.miniLengthThreshold,
                                                  configuration.lineGroupThreshold);
    quadrilateral = constructTetragon(corridorPoints, scale);
    // The configured page counts as found: no fallback replaces it.
    found = true;
  } else {
    selectBestTetragon(image, groups, configuration, quadrilateral, found, lines);
  }
  if (configuration.doSecondPassSearch) {
    quadrilateral = SearchQuadrilateral(image.cols, image.rows, configuration)
                        .searchASecondPass(lines, quadrilateral, configuration.scannerImage);
  }
  cornersOut.resize(kCorners);
  for (int i = 0; i < kCorners; ++i) cornersOut[i] = quadrilateral.corners[i] / scale;
  confidences = quadrilateral.edgeRatios;
  orderPoints(cornersOut);
  return found;
}

Quadrilateral PageSegmentationDetail::selectBestTetragon(
    const cv::Mat& image, LineGroups& groups,
    const PageSegmentationConfigurationDetail& configuration, Quadrilateral& best, bool& found,
    std::vector<NormFormLine>& lines) const {
  std::vector<QuadrilateralLines> results =
      configuration.useMultiCores ? parallelSearchTetragon(image, groups, configuration)
                                  : singleSearchTetragon(image, groups, configuration);
  lines.insert(lines.end(), results[0].lines.begin(), results[0].lines.end());
  best = results[0].quadrilateral;
  found = results[0].found;
  const double area0 = foundArea(results[0]);
  if (results[1].found) {
    // Ties go to the second variant.
    if (area0 <= foundArea(results[1])) {
      best = results[1].quadrilateral;
      found = results[1].found;
    }
  } else if (area0 <= 0) {
    best = results[1].quadrilateral;
    found = false;
  }
  return best;
}

std::vector<QuadrilateralLines> PageSegmentationDetail::singleSearchTetragon(
    const cv::Mat& image, LineGroups& groups,
    const PageSegmentationConfigurationDetail& configuration) const {
  std::vector<QuadrilateralLines> results;
  results.push_back(searchTetragon(0, image, groups, configuration));
  results.push_back(searchTetragon(1, image, groups, configuration));
  return results;
}

std::vector<QuadrilateralLines> PageSegmentationDetail::parallelSearchTetragon(
    const cv::Mat& image, LineGroups& groups,
    const PageSegmentationConfigurationDetail& configuration) const {
  // Each task owns its line groups and settings; the pixels are shared read-only.
  const auto search = [this, image, groups, configuration](int variant) {
    return searchTetragon(variant, image, groups, configuration);
  };
  auto first = std::async(search, 0);
  auto second = std::async(search, 1);
  std::vector<QuadrilateralLines> results;
  results.push_back(first.get());
  results.push_back(second.get());
  return results;
}

QuadrilateralLines PageSegmentationDetail::searchTetragon(
    int variant, const cv::Mat& image, const LineGroups& groups,
    const PageSegmentationConfigurationDetail& configuration) const {
  QuadrilateralLines result;
  ColorLineSegmentaton::clusterLineSegments(
      variant, image, groups[0], result.lines, configuration.speedMode,
      configuration.miniLengthThreshold, configuration.lineGroupThreshold);
  SearchQuadrilateral search(image.cols, image.rows, configuration);
  result.quadrilateral = search.searchA(result.lines, configuration.speedMode, false,
                                        configuration.scannerImage, false, false);
  result.found = search.found();
  return result;
}

Quadrilateral PageSegmentationDetail::constructTetragon(
    const std::vector<cv::Point_<float>>& points, double scale) {
  std::array<NormFormLine, kCorners> edges;
  for (int i = 1; i <= kCorners; ++i) {
    const cv::Point2f from = points[i - 1] * static_cast<float>(scale);
    const cv::Point2f to = points[i % kCorners] * static_cast<float>(scale);
    const cv::Vec4f segment(from.x, from.y, to.x, to.y);
    // An edge through the origin keeps a foot point off it, along its normal.
    edges[i - 1] =
        NormFormLine(ColorLineSegmentaton::footPoint(segment),
                     static_cast<float>(ColorLineSegmentaton::segmentLength(segment)), {segment});
  }
  Quadrilateral quadrilateral;
  quadrilateral.ComputeFourCorners(edges[0], edges[1], edges[2], edges[3]);
  return quadrilateral;
}

double PageSegmentationDetail::Area(const std::vector<cv::Point2f>& points) {
  return quadrilateralArea(points);
}

double PageSegmentationDetail::AspectRatio(const std::vector<cv::Point2f>& p) {
  const double across = cv::norm((p[3] + p[0]) * 0.5f - (p[1] + p[2]) * 0.5f);
  const double down = cv::norm((p[0] + p[1]) * 0.5f - (p[2] + p[3]) * 0.5f);
  return std::min(across, down) / (std::max(across, down) + kFloor);
}

}  // namespace tavex::vel::xqpx::detection::detail
