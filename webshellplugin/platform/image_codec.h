// Encoding and decoding pictures as JPEG, PNG and TIFF bytes, and loading a picture file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/platform/image.h"

namespace webshell::platform {

enum class ImageFileFormat { Jpeg, Png, Tiff };

using EncodedBytes = std::vector<std::uint8_t>;

// Pictures larger than this many pixels are refused when decoding.
inline constexpr std::uint64_t kMaxPicturePixels = 50'000'000;

class ImageCodec {
 public:
  virtual ~ImageCodec() = default;

  // Any of the three formats, told by its leading bytes; nothing when they hold no picture.
  virtual std::optional<PlatformImage> decode(const std::uint8_t* bytes, std::size_t size) = 0;
  // `quality` runs from 0 (strongest compression) to 1 (best picture), as the platform's scale.
  virtual EncodedBytes encodeJpeg(const PlatformImage& image, double quality) = 0;
  virtual EncodedBytes encodePng(const PlatformImage& image) = 0;
  virtual EncodedBytes encodeTiff(const PlatformImage& image) = 0;

  // The picture in the file at `path`; nothing when it cannot be read or decoded.
  std::optional<PlatformImage> loadFile(const std::string& path);
  EncodedBytes encode(const PlatformImage& image, ImageFileFormat format, double jpegQuality);
};

}  // namespace webshell::platform
