// Tone curves, applied in place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/image.h"

namespace eqpx {

using ToneTable = std::array<uint8_t, 256>;

constexpr Rgb mapped_color(Rgb color, const ToneTable& table) {
  return {table[color.red], table[color.green], table[color.blue]};
}

// Maps the gray or colour bytes inside `rect`, which is clipped to the image.
void apply_tone_table(MutableImageView image, const ToneTable& table, Rect rect);

// Moves a gray or colour image from one darkness level to another, each clamped to 0..100: it
// darkens if `to` is above `from` and brightens otherwise. Black and white stay as they are.
void apply_intensity_curve_to_rect(MutableImageView image, int from, int to,
                                   std::optional<Rect> rect = {});

// Spreads the tones just below `brightest` and darkens the rest to make room, which brings back
// faint print on an overexposed page. Every byte of every row is mapped, padding included, at any
// depth. Does nothing for a value below 65.
void stretch_tone_to_brightest(MutableImageView image, uint8_t brightest);

}  // namespace eqpx
