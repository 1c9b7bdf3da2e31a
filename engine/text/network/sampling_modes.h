// How each kind of network is shown its characters. The trainer follows the same constants, so a
// change here calls for training the networks concerned again.
#pragma once

#include "engine/text/network/char_sampler.h"
#include "engine/text/network/network_query.h"

namespace eqpx {

struct Sampling {
  GridOptions grid;
  Averaging averaging;
};

// Tight boxes of 1-bit images.
inline constexpr Sampling kBandSampling{{}, {Averaging::kShifted, 1}};  // Code lines and MRZs.
inline constexpr Sampling kFontDetectorSampling{{}, {Averaging::kRotated, 4}};
inline constexpr Sampling kTextSampling{{}, {Averaging::kShifted, 5}};

// Searching a gray page for text reads every component at dozens of thresholds: one look each, for
// the reader and for the Latin detector alike.
inline constexpr Sampling kTextSearchSampling{{}, {Averaging::kShifted, 1}};

// Square boxes of unsmoothed gray images, as high as the embossed digits.
inline constexpr GridOptions kEmbossedGrid{.with_surround = true, .stretch = true, .invert = true};
inline constexpr Sampling kEmbossedWindowSampling{kEmbossedGrid, {Averaging::kShifted, 1}};
inline constexpr Sampling kEmbossedDigitSampling{kEmbossedGrid, {Averaging::kShifted, 5}};

}  // namespace eqpx
