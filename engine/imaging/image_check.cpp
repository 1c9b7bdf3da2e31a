/*
 * Tests an image's resolution, size and stride, in that order, without reading its pixels.
 */
#include "engine/imaging/image_check.h"

namespace eqpx {

Status check_image(ImageView image) {
  if (image.x_dpi() < 1 || image.y_dpi() < 1) return return_error(Status::kBadDpi);
  if (image.width() < 1 || image.height() < 1) return return_error(Status::kBadWidthHeight);
  // The product is 64 bits wide, so a large width cannot overflow it. Nine 1-bit pixels need 2
  // bytes.
  const int64_t needed =
      image.is_bitonal() ? (image.width() + 7) / 8 : int64_t{image.width()} * image.channels();
  if (image.stride() < needed) return return_error(Status::kBadLineWidth);
  return Status::kOk;
}

}  // namespace eqpx
