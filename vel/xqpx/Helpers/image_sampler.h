// Contrast between pixels of a colour image (8 bits, 3 or 4 channels; any other image measures
// 0): the sum over blue, green and red of the absolute differences. Rows and columns outside the
// image are clamped to its edge.
#pragma once

#include <array>

#include <opencv2/core/mat.hpp>

namespace tavex::vel::xqpx::detection {

class ImageSampler {
 public:
  // Image rows grow downwards.
  enum Direction : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

  ImageSampler() : ImageSampler(2) {}
  explicit ImageSampler(int step) { setStepSize(step); }
  void setStepSize(int step) {
    m_step = step;
    m_halfStep = step / 2;
  }

  double getContrastBetweenPoints(const cv::Mat& image, int row1, int column1, int row2,
                                  int column2) const;
  // Against the direct neighbour in `direction`.
  double getAdjacentPointContrast(const cv::Mat& image, int row, int column,
                                  Direction direction) const;
  // Against the pixel a step away, smoothed over the rows (or columns) half a step to either side
  // with weight 0.5.
  double getSampledPointsContrast(const cv::Mat& image, int row, int column,
                                  Direction direction) const;
  // Left or right: finds vertical edges.
  double getSampledContrastVertical(const cv::Mat& image, int row, int column,
                                    Direction direction) const;
  // Up or down: finds horizontal edges.
  double getSampledContrastHorizontal(const cv::Mat& image, int row, int column,
                                      Direction direction) const;
  // Not provided.
  std::array<int, 3> getTBD() const { return {0, 0, 0}; }

 private:
  // Both sampled measures: `across` is the unit step towards the far pixel and `beside` the one
  // towards the smoothing neighbours, each as (column, row).
  double sampledContrast(const cv::Mat& image, int row, int column, cv::Point across,
                         cv::Point beside) const;

  int m_step;
  int m_halfStep;
};

}  // namespace tavex::vel::xqpx::detection
