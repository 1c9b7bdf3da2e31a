// Lends the pixels of an 8-bit matrix to the routines of numeric/.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "numeric/corridor.h"

namespace tavex::vel::machine_vision {

class MatrixRows {
 public:
  explicit MatrixRows(const cv::Mat& image)
      : m_width(std::max(image.cols, 0)), m_channels(image.channels()) {
    for (int y = 0; y < image.rows; ++y) m_rows.push_back(image.ptr(y));
  }

  numeric::PixelRows view() const { return {m_rows, m_width, m_channels}; }

 private:
  int m_width;
  int m_channels;
  std::vector<const uint8_t*> m_rows;
};

}  // namespace tavex::vel::machine_vision
