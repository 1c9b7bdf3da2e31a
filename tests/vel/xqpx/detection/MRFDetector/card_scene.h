// A photograph of a rendered ID card turned on a dark desk with some clutter, with its true
// corners.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace tavex::vel::xqpx::detection::testing {

struct CardScene {
  cv::Mat image;
  std::vector<cv::Point2f> corners;  // top-left, top-right, bottom-right, bottom-left
};

struct CardSceneOptions {
  cv::Size size{2000, 1500};
  double degrees = 7;
  double dpi = 300;
  // Lays a strip of desk over the left half of the card's top edge.
  bool coverHalfTopEdge = false;
};

CardScene cardOnDesk(const CardSceneOptions& options = {});

// The largest distance of a found corner from the true one, corners in the same order.
double largestCornerError(const std::vector<cv::Point2f>& found,
                          const std::vector<cv::Point2f>& truth);

}  // namespace tavex::vel::xqpx::detection::testing
