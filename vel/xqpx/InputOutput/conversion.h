// Detection images to and from OpenCV matrices and callers' pixel buffers. Buffers are rows of
// `stride` bytes, top row first: 8-bit grey, 24-bit BGR or BGRA, or 1 bit per pixel packed most
// significant bit first with a set bit meaning white.
#pragma once

#include <cstdint>
#include <span>

#include <opencv2/core/mat.hpp>

#include "vel/xqpx/core/qpx_image.h"

namespace tavex::vel::xqpx {

// Without `copy` the image and the matrix share their pixels. The resolution is left unset.
QpxImage convertFromMat(const cv::Mat& matrix, bool copy);
cv::Mat convertToMat(const QpxImage& image, bool copy);

// Takes bit depth 1 with 1 channel (always copied), 8 with 1, or 24 with 3 or 4. Without `copy`
// the caller keeps the buffer alive as long as the image uses it.
QpxImage convertFromBuffer(const uint8_t* pixels, int width, int height, int stride, int bitDepth,
                           int channels, bool copy);
// A new image of 0 and 255.
QpxImage convertFromBinaryBuffer(const uint8_t* pixels, int width, int height, int stride);

// A new BGR image from a camera preview frame in NV21 order: the luma plane of `height` rows, then
// height / 2 rows of interleaved V and U, each row `width` bytes. A frame shorter than that throws
// std::runtime_error before any picture is allocated; OpenCV refuses odd sizes.
QpxImage convertFromNv21(std::span<const uint8_t> frame, int width, int height);

}  // namespace tavex::vel::xqpx
