// Bilinear sampling of a row of source positions, in doubles. There is a portable path and, on
// processors that have it, a wide one; both compute every byte with the same operations in the
// same order, so that they give the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/core/image.h"

namespace eqpx {

// The bytes of a pixel that has no source, and of the padding of a row.
struct BlankPixel {
  std::array<uint8_t, 4> pixel{};
  uint8_t padding = kWhite;
};

enum class SamplerPath {
  kPortable,
  kWide,  // Three or four channels at once, in the lanes of one register; needs AVX2.
};

// The fastest path that this processor runs.
SamplerPath fastest_sampler_path();

// Fills `out` with one pixel of `source` for each position (x the column, y the row): interpolated
// between the four neighbours where the position lies above -1 and left of the last row and
// column, else `blank.pixel`. A fourth channel takes the blank's fourth byte. The source has 1, 3
// or 4 channels; the wide path, asked for on a processor without it, is not taken.
void sample_bilinear_row(ImageView source, std::span<const double_point_type> positions,
                         const BlankPixel& blank, uint8_t* out,
                         SamplerPath path = fastest_sampler_path());

}  // namespace eqpx
