// Decides which way up a band stands, by reading its characters both ways.
#pragma once

#include "engine/codeline/band/band_frame.h"

namespace eqpx::codeline {

// Sums of the network's best scores. For a vertical band, upright is after a clockwise turn.
struct DirectionScores {
  double upright = 0;
  double turned = 0;

  // An EQPX_BAND_ code. A tie counts as turned.
  int orientation(Axis axis) const;
};

// Adds the readings of `boxes` by the network in `slot` to `scores`.
Status read_band_chars(int slot, ImageView image, BandBoxes boxes, const BandLine& line,
                       DirectionScores& scores);

}  // namespace eqpx::codeline
