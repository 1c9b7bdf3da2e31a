/*
 * Moves pixels between cv::Mat, callers' buffers and the record behind a QpxImage. Sharing assigns
 * only a matrix header, while copying allocates new pixels and turns OpenCV's exception into the
 * library's kErrorImage. One-bit and NV21 input always gets new pixels, because its layout has to
 * be expanded first.
 */
#include "vel/xqpx/InputOutput/conversion.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx {

QpxImage convertFromMat(const cv::Mat& matrix, bool copy) {
  QpxImage image;
  if (!copy) {
    image.detail().mat = matrix;
    return image;
  }
  try {
    matrix.copyTo(image.detail().mat);
  } catch (const cv::Exception&) {
    XQPX_ERROR(core::kErrorImage, "Could not allocate memory for copy of buffer.");
  }
  return image;
}

cv::Mat convertToMat(const QpxImage& image, bool copy) {
  const cv::Mat& pixels = image.detail().mat;
  if (!copy) return pixels;
  try {
    return pixels.clone();
  } catch (const cv::Exception&) {
    XQPX_ERROR(core::kErrorImage, "Could not allocate memory for copy of buffer.");
  }
}

QpxImage convertFromBuffer(const uint8_t* pixels, int width, int height, int stride, int bitDepth,
                           int channels, bool copy) {
  XQPX_CHECK_AS((bitDepth == 1 && channels == 1) || (bitDepth == 8 && channels == 1) ||
                    (bitDepth == 24 && (channels == 3 || channels == 4)),
                "(bitDepth==1 && channels == 1) || (bitDepth == 8 && channels == 1) || "
                "(bitDepth == 24 && (channels==3 || channels==4))");
  // OpenCV has no 1-bit element type, so these rows cannot be wrapped and `copy` makes no
  // difference here.
  if (bitDepth == 1) return convertFromBinaryBuffer(pixels, width, height, stride);
  QpxImage image;
  cv::Mat& mat = image.detail().mat;
  // The matrix points at the caller's buffer and never frees it. The const_cast is needed because
  // cv::Mat takes only non-const data, so writing to the image without `copy` writes to that
  // buffer.
  mat = cv::Mat(height, width, CV_8UC(channels), const_cast<uint8_t*>(pixels), stride);
  if (copy) {
    try {
      // The clone owns its pixels and stores the rows without padding, so the caller's stride no
      // longer applies.
      mat = mat.clone();
    } catch (const cv::Exception&) {
      XQPX_ERROR(core::kErrorImage, "Could not allocate memory for copy of buffer.");
    }
  }
  return image;
}

QpxImage convertFromBinaryBuffer(const uint8_t* pixels, int width, int height, int stride) {
  QpxImage image;
  cv::Mat& mat = image.detail().mat;
  try {
    mat.create(height, width, CV_8UC1);
  } catch (const cv::Exception&) {
    XQPX_ERROR(core::kErrorImage, "Could not allocate memory for copy of binary buffer.");
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* bits = pixels + static_cast<ptrdiff_t>(y) * stride;
    uint8_t* row = mat.ptr<uint8_t>(y);
    // Pixel 10 is in byte 10 / 8 = 1, shifted right by 7 - 2 = 5. A byte 0xA0 unpacks to 255, 0,
    // 255 and five zeros.
    for (int x = 0; x < width; ++x) row[x] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
  }
  return image;
}

QpxImage convertFromNv21(std::span<const uint8_t> frame, int width, int height) {
  XQPX_CHECK(width > 0);
  XQPX_CHECK(height > 0);
  // The size is checked first, so that a short frame claiming a vast size allocates nothing.
  const int64_t planeRows = int64_t{height} + height / 2;
  // A 640 x 480 frame needs 640 * (480 + 240) = 460800 bytes. The product is taken in 64 bits so
  // that a huge claimed size cannot wrap round and pass; bytes beyond the needed ones are ignored.
  if (std::ssize(frame) < int64_t{width} * planeRows) {
    throw std::runtime_error(
        "XQpxImage: the NV21 frame holds fewer than width x (height + height / 2) bytes.");
  }
  QpxImage image(width, height, 3);
  // OpenCV reads the frame only.
  const cv::Mat planes(static_cast<int>(planeRows), width, CV_8UC1,
                       const_cast<uint8_t*>(frame.data()));
  cv::cvtColor(planes, image.detail().mat, cv::COLOR_YUV2BGR_NV21);
  return image;
}

}  // namespace tavex::vel::xqpx
