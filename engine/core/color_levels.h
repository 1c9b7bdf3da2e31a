// Whole-image colour mapping: stretching each channel, and looking colours up in a table.
#pragma once

#include <span>

#include "engine/core/image.h"

namespace eqpx {

struct ChannelStretch {
  int low_target = 0;
  int high_target = 255;
  int percent = 0;        // The share of pixels that may lie beyond each target.
  double gain_limit = 0;  // The image changes only if every gain is below this.
};

// These values stay if no channel has any contrast.
struct ChannelGains {
  double min = 999999.9;
  double max = -1;
};

// Stretches each channel so that its dark and bright levels inside `regions` (none: the whole
// image) land on the targets. kImageProcessing if the targets are less than 128 apart.
Status normalize_color_channels(MutableImageView image, std::span<const Rect> regions,
                                const ChannelStretch& stretch, ChannelGains& gains);

// Colours at five bits a channel.
inline constexpr int kColorLutSize = 32 * 32 * 32;
constexpr int color_lut_index(int red, int green, int blue) {
  return (red >> 3 << 10) | (green >> 3 << 5) | (blue >> 3);
}

// The gray image of each pixel's table entry. The source is gray or colour.
Image image_apply_color_lut(std::span<const uint8_t, kColorLutSize> table, ImageView source);

}  // namespace eqpx
