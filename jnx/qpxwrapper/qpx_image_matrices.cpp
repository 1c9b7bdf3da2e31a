// An image's exchange with OpenCV matrices.

#include <new>
#include <opencv2/core.hpp>

#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::jnx::qpxwrapper::native {
namespace {

constexpr int kLeftmostPixel = 0x80;

// The engine wants rows that follow each other directly and are a multiple of 4 bytes long.
bool canBorrow(const cv::Mat& mat) {
  return !mat.empty() && mat.isContinuous() && mat.cols * mat.channels() % 4 == 0 &&
         mat.channels() != 2 && mat.channels() <= 4;
}

void packRow(const uint8_t* levels, int width, uint8_t* bits) {
  for (int x = 0; x < width; ++x) bits[x / 8] |= levels[x] != 0 ? kLeftmostPixel >> x % 8 : 0;
}

void unpackRow(const uint8_t* bits, int width, uint8_t* levels) {
  for (int x = 0; x < width; ++x) levels[x] = bits[x / 8] & kLeftmostPixel >> x % 8 ? 255 : 0;
}

}  // namespace

int QpxImage::createPackedBinaryImage(const cv::Mat& mat, int dpi) {
  const QpxImage previous = detach();
  if (mat.channels() != 1) return VEQPX_IP_BAD_CHANNEL_ERROR;
  if (mat.depth() != CV_8U) return VEQPX_IP_IMAGE_PARAM_ERROR;
  const int status = fromSize(1, 1, mat.cols, mat.rows, dpi, dpi, true);
  if (status < 0) return status;
  for (int y = 0; y < mat.rows; ++y) packRow(mat.ptr(y), mat.cols, m_image.rows[y]);
  return status;
}

int QpxImage::fromMat(const cv::Mat& mat, bool copy, bool packBinary, int dpi) {
  if (packBinary) return createPackedBinaryImage(mat, dpi);
  const QpxImage previous = detach();
  if (mat.depth() != CV_8U) return VEQPX_IP_IMAGE_PARAM_ERROR;

  const int channels = mat.channels();
  const int bits = channels == 1 ? 8 : 24;
  const int rowBytes = mat.cols * channels;
  if (!copy && canBorrow(mat)) {
    return fromBuffer(mat.data, mat.cols, mat.rows, rowBytes, bits, channels, dpi, dpi, false);
  }
  const int status = fromSize(bits, channels, mat.cols, mat.rows, dpi, dpi, false);
  if (status >= 0) copyRowsFrom(mat.data, mat.step, rowBytes);
  return status;
}

int QpxImage::toMat(cv::Mat& mat, bool clone) const try {
  const cv::Size size(m_image.width, m_image.height);
  const int type = m_image.channels == 1 ? CV_8UC1 : m_image.channels == 3 ? CV_8UC3 : CV_8UC4;
  cv::Mat result;
  if (m_image.pixels == nullptr && m_image.rows == nullptr) {
    // An empty image is an empty matrix.
  } else if (m_image.bits == 1) {
    result.create(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y) unpackRow(row(y), size.width, result.ptr(y));
  } else if (clone || m_image.pixels == nullptr) {
    result.create(size, type);
    copyRowsTo(result.data, result.step);
  } else {
    result = cv::Mat(size, type, m_image.pixels, m_image.stride);
  }
  mat = result;
  return EQPX_IP_SUCCESS;
} catch (const cv::Exception&) {
  return kAllocationFailed;
} catch (const std::bad_alloc&) {
  return kAllocationFailed;
}

}  // namespace tavex::jnx::qpxwrapper::native
