// The readers and writers of the five image formats, and what they share. Everyone else goes
// through image_file.h.
#pragma once

#include <string_view>

#include "engine/api/files/byte_io.h"
#include "engine/api/files/metadata_text.h"
#include "engine/core/image.h"

namespace eqpx {

// What hosts get for a file that is refused before its pixels. Damage among the pixels has a status
// of its own in each format.
inline constexpr Status kNoImage = Status::kBadLineWidth;

// Readers give colour `color_channels` (3 or 4) and a resolution of 0 where the file has none.
Status bmp_read(ByteSource& source, int color_channels, Image& image);
Status pnm_read(ByteSource& source, int color_channels, Image& image);
Status png_decode_image(ByteSource& source, int color_channels, Image& image);
Status jpeg_read(ByteSource& source, int color_channels, Image& image, MetadataText& metadata);
Status tiff_read_image(ByteSource& source, int page_index, int color_channels, Image& image,
                       MetadataText& metadata);

// Writers open and close the sink.
Status bmp_write(ImageView image, ByteSink& sink);
Status pnm_write(ImageView image, ByteSink& sink);
Status png_encode_image(ImageView image, ByteSink& sink);
Status jpeg_write(ImageView image, int quality, std::string_view metadata, ByteSink& sink);
Status tiff_write_image(ImageView image, int quality, std::string_view metadata, ByteSink& sink);
// `reason` as FileAppend::failure_reason() gives it.
Status tiff_append_image(ImageView image, int quality, std::string_view metadata, const char* path,
                         int& reason);

// The most memory that a compressed file's header may ask for. One flipped byte can claim a
// gigapixel; any real image that large needs a file of matching size.
constexpr uint64_t decoded_size_limit(uint64_t file_size) {
  constexpr uint64_t kAlwaysGranted = 64 << 20;
  constexpr uint64_t kBestCompressionRatio = 4096;
  return kAlwaysGranted + file_size * kBestCompressionRatio;
}

inline bool is_credible(const ImageFormat& format, const ByteSource& source) {
  return format.width > 0 && format.height > 0 &&
         static_cast<uint64_t>(format.row_bytes()) + sizeof(void*) <=
             decoded_size_limit(source.size()) / format.height;
}

// PNM and TIFF hold black as a set bit.
inline void copy_inverted(const uint8_t* from, int count, uint8_t* to) {
  for (int i = 0; i < count; ++i) to[i] = ~from[i];
}

// Packs a row of blue, green, red pixels as red, green, blue.
inline void row_engine_to_rgb(const uint8_t* row, int width, int channels, uint8_t* rgb) {
  for (int x = 0; x < width; ++x, row += channels, rgb += 3) {
    rgb[0] = row[2];
    rgb[1] = row[1];
    rgb[2] = row[0];
  }
}

// The bytes of a row whose colour pixels take three each.
inline size_t packed_row_bytes(ImageView image) {
  return image.is_color() ? size_t{3} * image.width() : image.row_bytes();
}

// A row as PNM and TIFF store it: black as a set bit, colour as red, green, blue.
inline void pack_portable_row(ImageView image, int y, uint8_t* packed) {
  if (image.is_color()) {
    row_engine_to_rgb(image.row(y), image.width(), image.channels(), packed);
  } else if (image.is_bitonal()) {
    copy_inverted(image.row(y), image.row_bytes(), packed);
  } else {
    std::copy_n(image.row(y), image.width(), packed);
  }
}

}  // namespace eqpx
