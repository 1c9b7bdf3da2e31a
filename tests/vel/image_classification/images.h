// Small colour images for the feature and classifier tests.
#pragma once

#include <opencv2/core.hpp>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::jnx::image_classification::native {

// Starts the engine once for the whole test program, which image creation needs.
inline const bool kEngineStarted = qpxwrapper::native::Qpx::initialize() >= 0;

// A copy of a matrix of 8-bit blue, green, red (and alpha) pixels.
inline qpxwrapper::native::QpxImage imageOf(const cv::Mat& pixels) {
  qpxwrapper::native::QpxImage image;
  image.fromMat(pixels, true, false, 100);
  return image;
}

// A black square with a white top-right quarter.
inline cv::Mat quarterPage(int side, int channels = 4) {
  cv::Mat pixels(side, side, CV_8UC(channels), cv::Scalar::all(0));
  pixels(cv::Rect(side / 2, 0, side - side / 2, side / 2)).setTo(cv::Scalar::all(255));
  return pixels;
}

}  // namespace tavex::jnx::image_classification::native
