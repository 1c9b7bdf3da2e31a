// An animation that flies a document out of its place until it fills the image.
#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

namespace tavex::vel::machine_vision {

class ZoomEffect {
 public:
  // Copies the image. `quadrilateral` holds the document's four corners, in any order.
  void initialize(const cv::Mat& image, std::vector<cv::Point2f> quadrilateral);

  // Makes `frame` a new matrix: its old self faded, under the document at `progress` (0 to 1).
  void apply(cv::Mat& frame, double progress) const;

  // Releases the image.
  void finish() { m_source.release(); }

 private:
  cv::Mat m_source;
  std::vector<cv::Point2f> m_start;  // Clockwise from the top left.
};

}  // namespace tavex::vel::machine_vision
