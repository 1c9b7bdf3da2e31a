// Encodes an engine image as an image file in memory, at whatever length the file needs.
#pragma once

#include <string>

#include "field_harvest/interfaces/image.h"
#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::field_harvest::image {

struct EncodedImage {
  MallocBuffer bytes;
  int size = 0;  // Bytes.
};

// Starts with a buffer of `capacityBytes` and, when the encoder reports a longer file, encodes
// again at that length. Throws std::runtime_error with the main library's text for a failure.
EncodedImage encodeImage(const jnx::qpxwrapper::native::QpxImage& image,
                         const std::string& fileType, int capacityBytes);

}  // namespace tavex::field_harvest::image
