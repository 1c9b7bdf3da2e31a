// Helpers on quadrilaterals in an image, whose x runs to the right and y down.
#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

namespace tavex::vel::machine_vision {

class ImageOps {
 public:
  ImageOps() = delete;

  // Puts exactly four points in the order top left, top right, bottom right, bottom left. The top
  // is the flatter of the two edges that meet at the topmost point.
  static void orderPoints(std::vector<cv::Point2f>& points);

  // The quadrilateral, cut out and straightened, at least 100 x 100 pixels.
  static cv::Mat getRectangle(const cv::Mat& image, std::vector<cv::Point2f> quadrilateral);

  // A point on an edge is inside.
  static bool contains(const cv::RotatedRect& rectangle, const cv::Point2f& point);
};

float sideLength(const cv::Point2f& from, const cv::Point& to);

// (0, 0), (width, 0), (width, height) and (0, height).
std::vector<cv::Point2f> cornersOfSize(cv::Size2f size);

// Cuts each coordinate toward zero, where OpenCV's own conversion rounds.
cv::Point truncated(cv::Point2d point);
std::vector<cv::Point> truncated(const std::vector<cv::Point2f>& points);

// From the smallest coordinates up to, but without, the largest. Empty for no points.
cv::Rect spanOf(const std::vector<cv::Point>& points);

// The points as seen from `origin`.
std::vector<cv::Point> relativeTo(cv::Point origin, std::vector<cv::Point> points);

}  // namespace tavex::vel::machine_vision
