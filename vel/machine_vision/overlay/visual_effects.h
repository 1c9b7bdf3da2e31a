// Drawing primitives for showing results on an 8-bit BGR or BGRA image. Colours are in that order
// too, and whatever lies outside the image is left out.
#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

namespace tavex::vel::machine_vision {

class VisualEffects {
 public:
  VisualEffects() = delete;

  // Tints a convex polygon; `alpha` is the colour's opacity, 0 to 1.
  static void highlightArea(cv::Mat& image, const std::vector<cv::Point2f>& polygon,
                            const cv::Scalar& color, double alpha);

  // A dot on each point.
  static void highlightCorners(cv::Mat& image, const std::vector<cv::Point2f>& points,
                               const cv::Scalar& color);

  // A red line between the ends of a cheque's code line.
  static void highlightMirc(cv::Mat& image, cv::Point2f start, cv::Point2f end);

  // The outline through four corners. Dashes crawl by one period as `phase` goes from 0 to 1.
  static void highlightRectangle(cv::Mat& image, const std::vector<cv::Point2f>& corners,
                                 const cv::Scalar& color, int thickness, bool dashed, double phase);
  static void highlightRectangle(cv::Mat& image, const cv::RotatedRect& rectangle,
                                 const cv::Scalar& color, int thickness, bool dashed, double phase);
};

}  // namespace tavex::vel::machine_vision
