// What a host needs around the C API: a started engine and images that release themselves.
#pragma once

#include <opencv2/core.hpp>

#include "engine/api/eqpx.h"

namespace test_support {

// Starts the engine on the heap, unless it is running.
void start_engine();

struct HostImage : eqpx_image_type {
  HostImage() : eqpx_image_type{} {}
  HostImage(HostImage&& other) noexcept : eqpx_image_type(other) { EQPX_InitImage(&other); }
  ~HostImage() { EQPX_ReleaseImage(this); }

  // A 1-bit image comes out gray, at levels 0 and 255.
  cv::Mat mat() const;
};

// Gray or colour, as the matrix is; or 1-bit, with levels of 128 and more white. Both start the
// engine.
HostImage host_image(const cv::Mat& mat, int dpi = 300);
HostImage host_bitonal(const cv::Mat& mat, int dpi = 300);

}  // namespace test_support
