#include "field_harvest/common/image_encoding.h"

#include <climits>
#include <stdexcept>

#include "jnx/qpxwrapper/qpx.h"

namespace tavex::field_harvest::image {
namespace {

using jnx::qpxwrapper::native::Qpx;

struct Attempt {
  int status;
  EncodedImage encoded;
};

Attempt encodeInto(const jnx::qpxwrapper::native::QpxImage& image, const std::string& fileType,
                   int capacityBytes) {
  unsigned char* bytes = nullptr;
  int size = capacityBytes;
  const int status = image.toFileBuffer(&bytes, &size, fileType);
  return {status, {MallocBuffer(bytes), size}};
}

}  // namespace

EncodedImage encodeImage(const jnx::qpxwrapper::native::QpxImage& image,
                         const std::string& fileType, int capacityBytes) {
  Attempt attempt = encodeInto(image, fileType, capacityBytes);
  // The encoder reports the whole length of a file that did not fit; JPEG needs a byte more.
  if (attempt.status == VEQPX_IP_IMAGE_WRITE_ERROR && attempt.encoded.size >= capacityBytes &&
      attempt.encoded.size < INT_MAX) {
    attempt = encodeInto(image, fileType, attempt.encoded.size + 1);
  }
  if (attempt.status != 0) throw std::runtime_error(Qpx::error(attempt.status));
  return std::move(attempt.encoded);
}

}  // namespace tavex::field_harvest::image
