/*
 * Makes engine images out of OpenCV matrices for the tests: both factories go through create(),
 * which starts the engine before allocating and then copies the pixels.
 */
#include "tests/host/support/host.h"

#include <stdexcept>

#include "tests/support/pixel_rows.h"

namespace test_support {
namespace {

HostImage create(const cv::Mat& mat, int bits, int channels, int dpi) {
  start_engine();
  HostImage image;
  if (EQPX_CreateImage(&image, bits, channels, mat.cols, mat.rows, dpi, dpi, 0) < 0) {
    throw std::runtime_error("cannot create the image");
  }
  copy_into_record(mat, image);
  return image;
}

}  // namespace

void start_engine() {
  if (EQPX_Init({}) < 0) throw std::runtime_error("cannot start the engine");
}

cv::Mat HostImage::mat() const { return record_to_mat(*this); }

HostImage host_image(const cv::Mat& mat, int dpi) {
  // The channel count alone decides the depth: more than one channel gives 24 bits, a single one
  // 8.
  return create(mat, mat.channels() > 1 ? 24 : 8, mat.channels(), dpi);
}

HostImage host_bitonal(const cv::Mat& mat, int dpi) { return create(mat, 1, 1, dpi); }

}  // namespace test_support
