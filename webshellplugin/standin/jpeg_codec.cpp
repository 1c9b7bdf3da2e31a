// JPEG through libjpeg, from and into memory. Its errors leave by longjmp, so the frames between
// the jump and its target hold nothing that needs destroying.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "webshellplugin/standin/codec.h"

namespace webshell::standin {

namespace {

// The manager has to stay the first member: libjpeg hands back only a pointer to it, and `leave`
// casts that pointer to the whole struct to reach the jump target.
struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. The 1 makes `setjmp` return a
// second time as non-zero, so the function that set the jump returns false.
void leave(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1); }
// Warnings are dropped as well as trace messages, so data that libjpeg can patch up, such as a
// file cut short, still decodes.
void stayQuiet(j_common_ptr, int) {}

J_COLOR_SPACE inputSpace(platform::PixelFormat format) {
  switch (format) {
    case platform::PixelFormat::Gray8:
      return JCS_GRAYSCALE;
    case platform::PixelFormat::Rgb8:
      return JCS_RGB;
    case platform::PixelFormat::Rgba8:
      return JCS_EXT_RGBX;  // alpha is dropped
  }
  return JCS_RGB;
}

bool decodeInto(jpeg_decompress_struct& info, ErrorExit& error, const std::uint8_t* bytes,
                std::size_t size, std::vector<std::uint8_t>& pixels, int& channels) {
  // The target is set in this frame, which stays live for all the calls below. `pixels` belongs to
  // the caller's frame, so a jump doesn't skip its destructor.
  if (setjmp(error.jump)) return false;
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  // Leaves two possible outputs, one channel or three. It must be set after the header is read,
  // which fills in a default, and before decompression starts.
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Checked on the header alone, before libjpeg starts decoding or `pixels` grows.
  if (static_cast<std::uint64_t>(info.image_width) * info.image_height > kMaxDecodedPixels)
    return false;
  jpeg_start_decompress(&info);
  channels = info.output_components;
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * channels;
  pixels.resize(stride * info.output_height);
  // `jpeg_read_scanlines` advances `output_scanline`, which both places the next row and ends the
  // loop.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

bool encodeInto(jpeg_compress_struct& info, ErrorExit& error, const platform::PlatformImage& image,
                int quality, unsigned char*& buffer, unsigned long& size) {
  if (setjmp(error.jump)) return false;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width());
  info.image_height = static_cast<JDIMENSION>(image.height());
  info.input_components = image.channels();
  info.in_color_space = inputSpace(image.format());
  // The defaults depend on the input colour space, so that comes first. They also set a quality,
  // so the caller's must follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = image.stride();
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.pixels() + stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

std::optional<platform::PlatformImage> decodeJpeg(const std::uint8_t* bytes, std::size_t size) {
  jpeg_decompress_struct info{};
  ErrorExit error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = leave;
  error.manager.emit_message = stayQuiet;
  jpeg_create_decompress(&info);
  std::vector<std::uint8_t> pixels;
  int channels = 0;
  const bool decoded = decodeInto(info, error, bytes, size, pixels, channels);
  const int width = static_cast<int>(info.output_width),
            height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  if (!decoded || width <= 0 || height <= 0) return std::nullopt;
  // The cast needs each `PixelFormat` value to equal its channel count; only 1 and 3 reach it.
  return platform::PlatformImage(width, height, static_cast<platform::PixelFormat>(channels),
                                 std::move(pixels));
}

platform::EncodedBytes encodeJpegAt(const platform::PlatformImage& image, int quality) {
  if (image.empty()) return {};
  jpeg_compress_struct info{};
  ErrorExit error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = leave;
  error.manager.emit_message = stayQuiet;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool encoded = encodeInto(info, error, image, quality, buffer, size);
  jpeg_destroy_compress(&info);
  platform::EncodedBytes bytes;
  // An encoding error gives the same empty result as an empty image.
  if (encoded && buffer) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

}  // namespace webshell::standin
