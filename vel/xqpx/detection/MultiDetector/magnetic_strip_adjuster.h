// Widens a card that the page detector cut short at its dark magnetic stripe. Such a result is a
// quadrilateral of 1.7 to 2.4 times as long as wide; beyond its short edge the true edge of the
// card is sought at the distances that a card's proportions allow, on a grid reduced so that the
// image's longer side has at most 450 samples.
#pragma once

#include <utility>
#include <vector>

#include "vel/xqpx/Helpers/image_sampler.h"
#include "vel/xqpx/core/qpx_image.h"
#include "vel/xqpx/detail/directed_line.h"
#include "vel/xqpx/detection/document.h"

namespace tavex::vel::xqpx::detection::detail {

class MagneticStripAdjuster {
 public:
  using Line = xqpx::detail::DirectedLine;

  // True when it moved two corners of the document; otherwise the document is as it was.
  bool adjustDocument(Document& document, const QpxImage& image);
  // A page detector's four corners of a stripe-cut card's proportions. Notes which pair of edges
  // is the longer.
  bool isNeedsAdjustment(const Document& document);

  // Moves corners a and b, of the edge opposite c and d (d joined to a, c to b), outwards to the
  // card's edge; `direction` is the sampler's direction of that move.
  bool tryAdjustTop(cv::Point2f& a, cv::Point2f& b, cv::Point2f c, cv::Point2f d,
                    ImageSampler::Direction direction, const QpxImage& image);
  // 0 where the contrast across the edge's direction is strong, 255 elsewhere; empty when the
  // rectangle's contrast is flat.
  cv::Mat getEdgesImage(const cv::Rect& rectangle, ImageSampler::Direction direction,
                        const QpxImage& image);
  // A line between the bands of the three candidate points on either side, or an unset one.
  Line tryFindTop(const cv::Mat& edges, const std::vector<cv::Point2d>& side1,
                  const std::vector<cv::Point2d>& side2, cv::Size size) const;
  // The best line from a point of one segment to a point of the other, with the share of its band
  // that lies on edges; unset, with 0, unless it scores at least twice the mean.
  std::pair<Line, double> findBestLine(const cv::Mat& edges, const Line& segment1,
                                       const Line& segment2) const;

 private:
  double m_minAspectRatio = 1.7;
  double m_maxAspectRatio = 2.4;
  double m_minLineScore = 0.6;
  float m_contrastRangeFactor = 1.5f;
  float m_contrastFactor = 1.0f;
  int m_whiteLevel = 242;
  int m_step = 1;
  int m_reducedWidth = 0;
  int m_reducedHeight = 0;
  ImageSampler m_sampler;
  bool m_longerFirstEdge = false;
  std::vector<double> m_farExtensionRatios = {1.263736264, 1.417582418, 1.571428571};
  std::vector<double> m_nearExtensionRatios = {1.134615385, 1.25, 1.365384615};
};

}  // namespace tavex::vel::xqpx::detection::detail
