// What the scalers share among themselves: making, trimming and checking images.
#pragma once

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/core/image.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx::imaging {

// Truncated. It saturates, and so leaves an absurd size for image_create to refuse.
constexpr int times_ratio(int value, int numerator, int denominator) {
  return static_cast<int>(
      std::clamp<int64_t>(int64_t{value} * numerator / denominator, INT_MIN, INT_MAX));
}

// The source's format with size and resolutions multiplied by the ratio.
inline ImageFormat format_times(ImageView source, int numerator, int denominator) {
  const auto scale = [=](int value) { return times_ratio(value, numerator, denominator); };
  return source.format()
      .sized(scale(source.width()), scale(source.height()))
      .at_dpi(scale(source.x_dpi()), scale(source.y_dpi()));
}

// Has `fill_in(image, channels)` compute a new gray or colour image, and only then replaces
// `result`, which may be the source.
template <class FillIn>
Status build_scaled(ImageView source, const ImageFormat& format, Image& result, FillIn fill_in) {
  if (!has_byte_pixels(source)) return return_error(Status::kImageParam);
  Image scaled;
  EQPX_TRY(image_create(scaled, format));
  with_channels(source, [&](auto channels) { fill_in(MutableImageView(scaled), channels); });
  make_opaque(scaled);
  result = std::move(scaled);
  return Status::kOk;
}

inline Status copy_into(ImageView source, Image& result) {
  if (source.empty()) return return_error(Status::kImageParam);
  result = image_create_copy(source);
  return Status::kOk;
}

// Drops the columns and rows beyond the given size without moving a pixel.
inline void trim_image(Image& image, int width, int height) {
  eqpx_image_type record = image.release();
  record.width = std::min(record.width, width);
  record.height = std::min(record.height, height);
  image = Image::adopt(record);
}

// For images that a host hands in.
inline Status check_layout(ImageView image) {
  if (image.stride() < image.format().row_bytes()) return return_error(Status::kBadLineWidth);
  if (image.x_dpi() < 0 || image.y_dpi() < 0) return return_error(Status::kBadDpi);
  if (image.width() <= 0 || image.height() <= 0) return return_error(Status::kBadWidthHeight);
  return Status::kOk;
}

}  // namespace eqpx::imaging
