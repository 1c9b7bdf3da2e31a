// The frame-edge detector's settings and the stages of its search: box geometry around the
// target frame, working scale and planes, the edge search on worker threads, and the corners.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vel/configuration/configuration.h"
#include "vel/xqpx/core/qpx_image.h"
#include "vel/xqpx/detection/FARDetector/edge.h"
#include "vel/xqpx/detection/FARDetector/far_detector.h"
#include "vel/xqpx/detection/document.h"

namespace tavex::vel::xqpx::detail {
class ThreadPool;
}

namespace tavex::vel::xqpx::detection::detail {

class FARDetectorDetailConfig {
 public:
  virtual ~FARDetectorDetailConfig() = default;

  // The target frame first; ".DetectorType" must be present.
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);

  // Depths of a side box inside and outside the frame's side, as fractions of the reference
  // frame (the frame's aspect with the image's longer side).
  float InnerSlopPercent = 0.03f;
  float OuterSlopPercent = 0.02f;
  int MinSlop = 16;                // least depth of a box, pixels
  int AngleDeviation = 5;          // half-width of the searched angles, whole degrees
  float ScaleFactor = 0.5f;        // preferred working scale; 1 or more: none
  int LowImageSideLimit = 400;     // least shorter side after scaling, pixels
  int ConcurrentThreadsCount = 1;  // 4 or more: four workers; 2 or 3: two; else the caller's
  std::wstring DetectorType;
  FARDetectorConfig frame;
};

class FARDetectorDetail {
 public:
  FARDetectorDetail();
  virtual ~FARDetectorDetail();

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  void reset() {}
  void process(const QpxImage& image);
  const Document& getDocument() const { return document; }
  QpxImage getProcessedImage() const;

  // The working set of an image and its working scale.
  far::EdgeDetectionBoxes grabDetectionBoxes(const cv::Mat& image, float& scale);
  // The four side boxes of the target frame, in pixels of an image of this size, clipped to it.
  far::Boxes calculateBoxes(cv::Size imageSize);
  static cv::Rect scaleRect(cv::Rect rect, float scale);
  static cv::Rect clipRect(cv::Rect rect, cv::Size size);

  void findEdges(far::EdgeDetectionBoxes& set) const;
  // The first edge found in the box's planes, walked in order, for each side of `sides`.
  void searchSides(const far::EdgeDetectionBoxes& set, std::span<const far::Side> sides,
                   far::Edges& edges) const;
  // In working-image coordinates; not found for an empty plane.
  far::Edge findBestEdge(cv::Mat& plane, cv::Rect box, far::Edge::Orientation orientation) const;
  static void shiftEdgeOrigin(far::Edge& edge, cv::Point origin);
  static bool findEdgesIntersection(const far::Edge& a, const far::Edge& b, cv::Point2f& point);
  // Top-left, top-right, bottom-right, bottom-left; empty when two edges do not cross properly.
  static std::vector<cv::Point2f> findCorners(const far::EdgeDetectionBoxes& set);
  static std::vector<cv::Point2f> scaleCorners(std::vector<cv::Point2f> corners, float factor);

  far::Boxes boxes;  // the cache, for imageSize and cachedFrame
  cv::Size imageSize;
  FARDetectorDetailConfig config;
  Document document;
  QpxImage image;

 private:
  // The target frame for which `boxes` were computed.
  FARDetectorConfig cachedFrame;
  // The edge searches' workers, made on first use for their number.
  mutable std::unique_ptr<xqpx::detail::ThreadPool> workers;
};

}  // namespace tavex::vel::xqpx::detection::detail
