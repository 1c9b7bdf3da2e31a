#include "webshellplugin/platform/image_codec.h"

#include "webshellplugin/platform/files.h"

namespace webshell::platform {

std::optional<PlatformImage> ImageCodec::loadFile(const std::string& path) {
  const std::optional<EncodedBytes> bytes = readWholeFile(path);
  if (!bytes || bytes->empty()) return std::nullopt;
  return decode(bytes->data(), bytes->size());
}

EncodedBytes ImageCodec::encode(const PlatformImage& image, ImageFileFormat format,
                                double jpegQuality) {
  switch (format) {
    case ImageFileFormat::Jpeg:
      return encodeJpeg(image, jpegQuality);
    case ImageFileFormat::Png:
      return encodePng(image);
    case ImageFileFormat::Tiff:
      return encodeTiff(image);
  }
  return {};
}

}  // namespace webshell::platform
