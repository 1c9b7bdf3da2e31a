/*
 * Builds 256-entry tables and maps pixel bytes through them in place. The intensity curve turns
 * the difference between two clamped darkness levels into a power curve, which the rectangle
 * routine applies to the colour bytes alone. The stretch makes its own table from two straight
 * pieces that meet at a knee, and maps whole rows whatever the depth.
 */
#include "engine/imaging/tone/curves.h"

#include <cmath>

#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

constexpr int kMaxLevel = 100;
constexpr double kExponentPerLevel = 0.08;

// The exponent grows with the size of the change, and brightening is the darkening curve turned
// end for end. For 25 the exponent is 1 + 0.08 * 25 = 3, so 128 becomes 32; for -25 entry 255 -
// 128 = 127 becomes 255 - 32 = 223.
ToneTable intensity_curve(int darkening) {
  const double exponent = 1 + kExponentPerLevel * std::abs(darkening);
  ToneTable table;
  for (int value = 0; value < 256; ++value) {
    const int darker = true_int(255 * std::pow(value / 255.0, exponent));
    if (darkening >= 0) {
      table[value] = static_cast<uint8_t>(darker);
    } else {
      table[255 - value] = static_cast<uint8_t>(255 - darker);
    }
  }
  return table;
}

}  // namespace

void apply_tone_table(MutableImageView image, const ToneTable& table, Rect rect) {
  if (!imaging::has_byte_pixels(image)) return;
  rect = rect.clipped_to(image.bounds());
  imaging::with_channels(image, [&](auto channels) {
    // The fourth byte of a four-channel pixel is left as it is.
    constexpr int kMapped = std::min<int>(channels, 3);
    for (int y = rect.top; y <= rect.bottom; ++y) {
      uint8_t* __restrict row = image.row(y);
      for (int x = rect.left; x <= rect.right; ++x) {
        for (int c = 0; c < kMapped; ++c) row[x * channels + c] = table[row[x * channels + c]];
      }
    }
  });
}

void apply_intensity_curve_to_rect(MutableImageView image, int from, int to,
                                   std::optional<Rect> rect) {
  const int darkening = std::clamp(to, 0, kMaxLevel) - std::clamp(from, 0, kMaxLevel);
  apply_tone_table(image, intensity_curve(darkening), rect.value_or(image.bounds()));
}

void stretch_tone_to_brightest(MutableImageView image, uint8_t brightest) {
  constexpr int kMinBrightest = 65;
  if (brightest < kMinBrightest) return;
  // For 200 the knee moves from 191 to 172. Then 200 maps to itself, while 210 gives 172 + 28 * 19
  // / 9 = 231 and 255 would give 371, hence the clamp.
  const int old_knee = std::min(brightest - 1, 244 * brightest / 255);
  const int new_knee = std::min(old_knee - 1, 220 * brightest / 255);
  ToneTable table;
  for (int value = 0; value < 256; ++value) {
    table[value] =
        clamp_to_byte(value < old_knee ? value * new_knee / old_knee
                                       : new_knee + (brightest - new_knee) * (value - old_knee) /
                                                        (brightest - old_knee));
  }
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* __restrict row = image.row(y);
    for (int i = 0; i < image.stride(); ++i) row[i] = table[row[i]];
  }
}

}  // namespace eqpx
