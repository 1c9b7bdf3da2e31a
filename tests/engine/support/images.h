// Engine images from rendered matrices and from sketches, and back.
#pragma once

#include <opencv2/core.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/image.h"

namespace test_support {

// Gray, or colour of three or four channels, as the matrix is.
eqpx::Image to_image(const cv::Mat& mat, int dpi = 300);

// Levels of 128 and more are white.
eqpx::Image to_bitonal(const cv::Mat& mat, int dpi = 300);

// A 1-bit image comes out gray, at levels 0 and 255.
cv::Mat to_mat(eqpx::ImageView image);

// A 1-bit image as rows of text: '#' black, '.' white.
using Sketch = std::vector<std::string>;
eqpx::Image from_sketch(const Sketch& rows, int dpi = 300);
Sketch to_sketch(eqpx::ImageView image);

// Seeded noise in every byte.
eqpx::Image random_image(const eqpx::ImageFormat& format, unsigned seed = 1);

bool same_pixels(const cv::Mat& a, const cv::Mat& b);

}  // namespace test_support

namespace eqpx {

inline void PrintTo(Status status, std::ostream* out) { *out << "status " << code_of(status); }

inline void PrintTo(const Rect& r, std::ostream* out) {
  *out << '(' << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ')';
}

}  // namespace eqpx

#define ASSERT_OK(expression) ASSERT_EQ(expression, ::eqpx::Status::kOk)
#define EXPECT_OK(expression) EXPECT_EQ(expression, ::eqpx::Status::kOk)
