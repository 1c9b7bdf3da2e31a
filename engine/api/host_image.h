// The check that an image record from a host passes before any of its pixels is touched.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// kImageParam for a record without pixels. Its other fields mean nothing then, so a call that takes
// an image asks this before it reads any of them.
inline Status check_host_pixels(const eqpx_image_type& record) {
  return record.rows ? Status::kOk : Status::kImageParam;
}

// kImageParam without pixels or for a bad size or depth, kBadChannel for channels that do not go
// with the depth, kBadLineWidth for rows that are too short. Small images pass.
inline Status check_host_image(const eqpx_image_type& record) {
  EQPX_TRY(check_host_pixels(record));
  const ImageView image(record);
  const bool known_depth = image.is_bitonal() || image.is_gray() || image.is_color();
  if (image.width() <= 0 || image.height() <= 0 || !known_depth) return Status::kImageParam;
  if (image.is_color() ? image.channels() != 3 && image.channels() != 4 : image.channels() != 1) {
    return Status::kBadChannel;
  }
  return image.format().row_bytes() <= image.stride() ? Status::kOk : Status::kBadLineWidth;
}

}  // namespace eqpx
