#include "field_harvest/common/omra_image.h"

#include "field_harvest/common/image_encoding.h"

namespace tavex::field_harvest::image {

MallocBuffer OmraImage::toFileBuffer(int& size, const std::string& fileType) const {
  EncodedImage encoded = encodeImage(*m_image, fileType, kFileBufferCapacityBytes);
  size = encoded.size;
  return std::move(encoded.bytes);
}

}  // namespace tavex::field_harvest::image
