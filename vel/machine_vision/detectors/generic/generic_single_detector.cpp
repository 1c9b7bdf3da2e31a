/*
 * Segments the frame, picks the dominant outline of the segmentation and describes it by a
 * rectangle or, if configured, by four fitted sides. An outline that is too small counts as
 * nothing, and one that comes near the border as partial. All measuring is done in pixels of the
 * segmentation, and only the corners handed out are scaled back to the frame. processFrame()
 * stores the shape before it fills in the result, because the corner methods read it from there.
 */
#include "vel/machine_vision/detectors/generic/generic_single_detector.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "vel/configuration/keys.h"
#include "vel/machine_vision/geometry/fitting.h"
#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::vel::machine_vision {
namespace {

using Boundary = DetectedDocumentBoundary;
using Corners = std::vector<cv::Point2f>;
using Outline = std::vector<cv::Point>;

constexpr float kMinMarginPixels = 6;
// A shape whose rectangle comes within this many pixels of the image's size is the background.
constexpr int kBackgroundSlackPixels = 4;

// The outline with the largest rectangle that is not the background's; failing that, the first.
const Outline& dominantOutline(const std::vector<Outline>& outlines, cv::Size size) {
  // For a segmentation of 320 x 240 the limit is 316 * 236 = 74576. A rectangle of 318 x 238 has
  // an area of 75684 and is passed over.
  const cv::Size2f background = size - cv::Size(kBackgroundSlackPixels, kBackgroundSlackPixels);
  // Needs at least one outline. The first one stands when all others are background or have no
  // area.
  const Outline* best = &outlines.front();
  float bestArea = 0;
  for (const Outline& outline : outlines) {
    // The upright box is never the smaller one, and rules out most specks at little cost.
    if (static_cast<float>(cv::boundingRect(outline).area()) <= bestArea) continue;
    const float area = levelMinAreaRect(outline).size.area();
    if (area > bestArea && area < background.area()) {
      best = &outline;
      bestArea = area;
    }
  }
  return *best;
}

// Clockwise from where the left and top sides meet; empty unless all four sides are found.
Corners fitCorners(const Outline& outline, cv::Size size, float angleDegrees) {
  std::vector<std::pair<int, int>> closed;
  closed.reserve(outline.size() + 1);
  for (const cv::Point& point : outline) closed.emplace_back(point.x, point.y);
  // The fit is given a closed line, so the first point is repeated at the end.
  closed.push_back(closed.front());

  Fitting fitting;
  // The angle goes in as a share of 45 degrees, without its sign: -9 becomes 0.2. The height comes
  // before the width.
  if (!fitting.fit(closed, size.height, size.width, std::abs(angleDegrees / 45))) return {};
  // These corners run counter-clockwise, so the second and fourth change places.
  const auto& [topLeft, bottomLeft, bottomRight, topRight] = fitting.corners();
  return {topLeft, topRight, bottomRight, bottomLeft};
}

}  // namespace

void GenericSingleDetectorConfig::initialize(const Configuration& configuration,
                                             const std::wstring& prefix) {
  using Config = GenericSingleDetectorConfig;
  static constexpr configuration::Key<Config> kKeys[] = {
      {L".RelativeAreaRatio1", &Config::RelativeAreaRatio1},
      {L".RelativeAreaRatio2", &Config::RelativeAreaRatio2},
      {L".RelativeImageMarginX", &Config::RelativeImageMarginX},
      {L".RelativeImageMarginY", &Config::RelativeImageMarginY},
      {L".IsCornerDetection", &Config::IsCornerDetection},
  };
  configuration::readKeys(configuration, prefix, kKeys, *this);
}

void GenericSingleDetector::initialize(const Configuration& configuration,
                                       const std::wstring& prefix) {
  m_config.initialize(configuration, prefix);
  m_segmentor.initialize(configuration,
                         configuration.getWStringValue(prefix + L".SegmentationConfig"));
  // Gives Documents() one empty result even before the first frame.
  m_documents.assign(1, DetectedDocument());
}

void GenericSingleDetector::processFrame(const cv::Mat& frame, const ReferenceFeatureConfig&) {
  m_segmentation = m_segmentor.process(frame);
  // The shape is replaced even when there is no segmentation, so a frame without a document cannot
  // report the corners of the one before.
  m_shape = m_segmentation.empty() ? Shape() : findSingleContour(m_segmentation);

  DetectedDocument document;
  document.m_DetectorName = getName();
  document.m_Boundary.m_BoundaryType = m_shape.type;
  document.m_Boundary.m_Corners = getBestCorners();
  document.m_Boundary.m_IsEdgeConfident.assign(4, m_shape.type == Boundary::WHOLE_OBJECT);
  m_documents.assign(1, document);
}

GenericSingleDetector::Shape GenericSingleDetector::findSingleContour(
    const cv::Mat& segmentation) const {
  // Holes count too: the document may be the black part.
  std::vector<Outline> outlines;
  cv::findContours(segmentation, outlines, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  if (outlines.empty()) return {};

  const cv::Size2f size = segmentation.size();
  const Outline& outline = dominantOutline(outlines, segmentation.size());
  Shape shape{Boundary::PARTIAL_OBJECT, levelMinAreaRect(outline), {}};
  // A ratio of 0.1 on 320 x 240 asks for more than 7680 pixels. It is the rectangle's area that
  // counts, not the outline's own.
  const float minimumArea = m_config.RelativeAreaRatio2 * size.height * size.width;
  if (shape.rectangle.size.area() <= minimumArea) return {};

  Corners corners = cornersOf(shape.rectangle);
  if (m_config.IsCornerDetection) {
    corners = fitCorners(outline, segmentation.size(), shape.rectangle.angle);
    // Without a fit the document stays partial, however far it is from the border, and is reported
    // by its rectangle.
    if (corners.empty()) return shape;
    // Keeps getCorners() in agreement with the fitted sides. The area is not tested again.
    shape.rectangle = levelMinAreaRect(corners);
    shape.fittedCorners = corners;
  }
  if (!reachesMargin(corners, size)) shape.type = Boundary::WHOLE_OBJECT;
  return shape;
}

bool GenericSingleDetector::reachesMargin(const Corners& corners, cv::Size2f size) const {
  // The largest of the three applies to all four borders. With both ratios at 0.02 and 320 x 240
  // pixels they are 4.8, 6.4 and 6, so a corner above y = 6.4 makes the document partial.
  const float margin = std::max({m_config.RelativeImageMarginY * size.height,
                                 m_config.RelativeImageMarginX * size.width, kMinMarginPixels});
  return std::any_of(corners.begin(), corners.end(), [&](cv::Point2f corner) {
    return corner.x < margin || corner.x >= size.width - margin || corner.y < margin ||
           corner.y > size.height - margin;
  });
}

Corners GenericSingleDetector::getCorners() const {
  // Callers get four corners in either case.
  if (m_shape.type == Boundary::NOT_FOUND) return Corners(4);
  return inFramePixels(orderedCornersOf(m_shape.rectangle));
}

Corners GenericSingleDetector::getBestCorners() const {
  return m_shape.fittedCorners.empty() ? getCorners() : inFramePixels(m_shape.fittedCorners);
}

// Works on a copy, so the stored shape stays in pixels of the segmentation. At a scale of 0.5,
// (100, 60) becomes (200, 120). The factor must not be 0.
Corners GenericSingleDetector::inFramePixels(Corners corners) const {
  for (cv::Point2f& corner : corners) corner /= m_segmentor.Config().ScaleFactor;
  return corners;
}

}  // namespace tavex::vel::machine_vision
