/*
 * Chooses a decoder from the data's leading bytes and passes encoding on to the function for each
 * format, turning the platform's JPEG quality into libjpeg's on the way.
 */
#include "webshellplugin/standin/codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace webshell::standin {

std::optional<platform::PlatformImage> Codec::decode(const std::uint8_t* bytes, std::size_t size) {
  // The longest signature compared below has four bytes, so shorter data must stop here.
  if (!bytes || size < 4) return std::nullopt;
  if (bytes[0] == 0xff && bytes[1] == 0xd8) return decodeJpeg(bytes, size);
  if (std::memcmp(bytes, "\x89PNG", 4) == 0) return decodePng(bytes, size);
  if (std::memcmp(bytes, "II*\0", 4) == 0 || std::memcmp(bytes, "MM\0*", 4) == 0) {
    return decodeTiff(bytes, size);
  }
  return std::nullopt;
}

// The platform's 0-to-1 scale onto libjpeg's 1 to 100.
platform::EncodedBytes Codec::encodeJpeg(const platform::PlatformImage& image, double quality) {
  // NaN is replaced first because clamp would pass it on to lround. A quality of 0.85 gives 85; 0,
  // NaN and negatives end as 1.
  const double clamped = std::clamp(std::isnan(quality) ? 0.0 : quality, 0.0, 1.0);
  return encodeJpegAt(image, std::max(1, static_cast<int>(std::lround(clamped * 100))));
}

platform::EncodedBytes Codec::encodePng(const platform::PlatformImage& image) {
  return encodePngBytes(image);
}

platform::EncodedBytes Codec::encodeTiff(const platform::PlatformImage& image) {
  return encodeTiffBytes(image);
}

}  // namespace webshell::standin
