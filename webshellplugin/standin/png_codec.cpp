// PNG through libpng's simplified interface, from and into memory.
#include <png.h>

#include "webshellplugin/standin/codec.h"

namespace webshell::standin {

namespace {

// libpng requires the version to be set before the first call on the image. The destructor frees
// what libpng holds on every early return.
struct ImageGuard {
  png_image image{};
  ImageGuard() { image.version = PNG_IMAGE_VERSION; }
  ~ImageGuard() { png_image_free(&image); }
};

std::uint32_t pngFormat(platform::PixelFormat format) {
  switch (format) {
    case platform::PixelFormat::Gray8:
      return PNG_FORMAT_GRAY;
    case platform::PixelFormat::Rgb8:
      return PNG_FORMAT_RGB;
    case platform::PixelFormat::Rgba8:
      return PNG_FORMAT_RGBA;
  }
  return PNG_FORMAT_RGB;
}

}  // namespace

std::optional<platform::PlatformImage> decodePng(const std::uint8_t* bytes, std::size_t size) {
  ImageGuard guard;
  png_image& image = guard.image;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return std::nullopt;
  // Both flags describe the file and must be read before `format` is overwritten below.
  const bool alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
  const bool colour = image.format & PNG_FORMAT_FLAG_COLOR;
  // Alpha is tested first, so grey with alpha widens to RGBA, as there is no two-channel format
  // here.
  const platform::PixelFormat format = alpha    ? platform::PixelFormat::Rgba8
                                       : colour ? platform::PixelFormat::Rgb8
                                                : platform::PixelFormat::Gray8;
  // Setting the format between the two read calls makes libpng convert to it, for instance from a
  // palette or 16-bit samples. `PNG_IMAGE_SIZE` depends on it too.
  image.format = pngFormat(format);
  // Checked before the pixel buffer is allocated; the 64-bit product can't wrap.
  if (static_cast<std::uint64_t>(image.width) * image.height > kMaxDecodedPixels)
    return std::nullopt;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
  return platform::PlatformImage(static_cast<int>(image.width), static_cast<int>(image.height),
                                 format, std::move(pixels));
}

platform::EncodedBytes encodePngBytes(const platform::PlatformImage& picture) {
  if (picture.empty()) return {};
  ImageGuard guard;
  png_image& image = guard.image;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = pngFormat(picture.format());
  png_alloc_size_t size = 0;
  // A first pass only measures the output, so that the second can write into a buffer of
  // sufficient size.
  if (!png_image_write_get_memory_size(image, size, 0, picture.pixels(), 0, nullptr)) return {};
  platform::EncodedBytes bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels(), 0, nullptr)) {
    return {};
  }
  // The second pass stores the number of bytes it wrote in `size`, and the buffer is cut to that.
  bytes.resize(size);
  return bytes;
}

}  // namespace webshell::standin
