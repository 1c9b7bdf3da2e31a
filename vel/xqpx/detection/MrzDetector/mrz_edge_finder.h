// The document's four edges around a machine-readable zone in a colour frame. The zone fixes the
// scale and the direction: the bottom edge lies in a narrow band below the last line, the left
// and right edges in bands through the lines' ends, the top edge in a band at the expected page
// height above the zone or, without a top search, at a passport page's height. Each edge is the
// straight line that crosses most edge pixels of a contrast map of its band, searched on a grid
// whose longer side is at most 450 samples.
#pragma once

#include <vector>

#include <opencv2/core/mat.hpp>

#include "vel/xqpx/Helpers/image_sampler.h"
#include "vel/xqpx/detail/directed_line.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_config.h"
#include "vel/xqpx/detection/MrzDetector/tetragon.h"

namespace tavex::vel::xqpx::detection::detail {

using Region = xqpx::detail::Tetragon_<cv::Point2d>;
using xqpx::detail::DirectedLine;

class MrzEdgeFinder {
 public:
  static constexpr float kPassportPageRatio = 0.704f;  // page height per width
  static constexpr float kLeastAspectRatio = 0.1f;
  static constexpr float kGreatestAspectRatio = 0.9f;
  static constexpr float kContrastRangeFactor = 1.5f;
  static constexpr float kContrastFloorFactor = 1.0f;
  static constexpr float kGapBelowZoneInches = 0.117f;

  explicit MrzEdgeFinder(const MrzDetectorDetailConfig& config) : config(config) {}

  // Line i of the zone runs from starts[i] to ends[i], the top line first. -1 on rejected input
  // or a rejected outline, else the number of sides above their support ratio.
  int analyze(cv::Mat& frame, const std::vector<cv::Point2d>& starts,
              const std::vector<cv::Point2d>& ends, int dpi, bool noTop);
  // Top-left, top-right, bottom-right, bottom-left, each half a working pixel outwards.
  std::vector<cv::Point2f> getEffectiveCorners() const;
  // Left, top, right, bottom.
  std::vector<float> getEdgeConfidences(bool noTop) const;

  // The search on prepared regions; the zone's corners in working coordinates.
  int detectDocumentBoundaries(bool noTop, cv::Point mrzTopLeft, cv::Point mrzTopRight,
                               cv::Point mrzBottomLeft, cv::Point mrzBottomRight);
  // Marks the edges (0) of the region's contrast in one direction; false on too little contrast.
  bool extractEdges(cv::Rect roi, ImageSampler::Direction direction, cv::Mat& edges);
  // The line between the region's two sides across the reading direction that crosses the most
  // edge pixels; `findBestLine` scores by the share of its band instead.
  DirectedLine findBestLine2(const cv::Mat& edges, const Region& region, bool vertical) const;
  DirectedLine findBestLine(const cv::Mat& edges, const Region& region, bool vertical) const;
  cv::Rect getBoundingBox(const Region& region) const;
  bool isTetragonValid(const Region& tetragon) const;
  static double aspectRatio(const Region& tetragon);
  float getBottomConfidence() const;
  float getTopConfidence() const;
  float getLeftConfidence() const;
  float getRightConfidence() const;
  bool isConstrastSufficient(double range) const;

  // Debugging aids.
  void setModifiedFrame(cv::Mat& target, const cv::Mat& image) const;
  void writeDebugImages();
  void adornTetragonSides(cv::Mat& image, const Region& region, cv::Scalar colour,
                          int thickness) const;
  void adornTetragon(cv::Mat& image, const Region& tetragon, cv::Scalar colour,
                     int thickness) const;
  void adornLine(cv::Mat& image, cv::Point2d from, cv::Point2d to, cv::Scalar colour,
                 int thickness) const;

  const MrzDetectorDetailConfig& config;
  cv::Mat frame;
  int dpi = 0;
  std::vector<DirectedLine> mrzLines;
  int scale = 1;  // frame pixels per working pixel
  ImageSampler sampler;
  float bottomConfidence = 0, topConfidence = 0, leftConfidence = 0, rightConfidence = 0;
  int width = 0, height = 0;  // working size
  cv::Rect sideBounds;
  cv::Mat leftEdges, rightEdges, topEdges, bottomEdges;  // 0 on edges, 255 elsewhere
  int contrastLevel = 0;
  DirectedLine leftLine, rightLine, topLine, bottomLine;
  Region document;                               // in frame coordinates
  Region bottomRegion, leftRegion, rightRegion;  // frame coordinates
  Region workingBottom, workingTop, workingLeft, workingRight;

 private:
  // The share of the columns (or rows) between two corners that an edge map supports.
  float sideConfidence(cv::Point2d from, cv::Point2d to, const cv::Mat& edges, bool alongX) const;
  template <class Score>
  DirectedLine walkLines(const Region& region, bool vertical, Score score) const;
  // The working size's bounds, less one.
  cv::Size workingSize() const { return {width, height}; }
};

}  // namespace tavex::vel::xqpx::detection::detail
