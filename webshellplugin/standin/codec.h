// The stand-in's picture codec over libjpeg, libpng and libtiff. Decoded pictures keep their
// channels: grey stays grey, colour becomes RGB, and alpha is kept.
#pragma once

#include "webshellplugin/platform/image_codec.h"

namespace webshell::standin {

class Codec : public platform::ImageCodec {
 public:
  std::optional<platform::PlatformImage> decode(const std::uint8_t* bytes,
                                                std::size_t size) override;
  platform::EncodedBytes encodeJpeg(const platform::PlatformImage& image, double quality) override;
  platform::EncodedBytes encodePng(const platform::PlatformImage& image) override;
  platform::EncodedBytes encodeTiff(const platform::PlatformImage& image) override;
};

// One per format; each answers nothing or no bytes on any failure.
std::optional<platform::PlatformImage> decodeJpeg(const std::uint8_t* bytes, std::size_t size);
std::optional<platform::PlatformImage> decodePng(const std::uint8_t* bytes, std::size_t size);
std::optional<platform::PlatformImage> decodeTiff(const std::uint8_t* bytes, std::size_t size);
// `quality` from 1 to 100, as libjpeg takes it.
platform::EncodedBytes encodeJpegAt(const platform::PlatformImage& image, int quality);
platform::EncodedBytes encodePngBytes(const platform::PlatformImage& image);
platform::EncodedBytes encodeTiffBytes(const platform::PlatformImage& image);

// The platform's bound on a decoded picture.
constexpr std::uint64_t kMaxDecodedPixels = platform::kMaxPicturePixels;

}  // namespace webshell::standin
