// Turns a camera's preview bytes into a frame.
#pragma once

#include <cstdint>
#include <opencv2/core/mat.hpp>
#include <span>

namespace tavex::vel::machine_vision {

// `bytes` are YUV 4:2:0 semi-planar: the luminance plane, then a V and a U byte for each 2 x 2
// pixels, all in rows of `size.width` bytes. The result is a new opaque BGRA matrix, or an empty
// one when the size is not positive or the bytes are too few for it.
cv::Mat frameOfPreview(std::span<const uint8_t> bytes, cv::Size size);

}  // namespace tavex::vel::machine_vision
