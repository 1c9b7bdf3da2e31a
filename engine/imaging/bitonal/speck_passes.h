// The fast passes behind despeckle_bitonal, for specks of one pixel and of up to 2 x 2.
#pragma once

#include "engine/imaging/bitonal/specks.h"

namespace eqpx::imaging {

void remove_single_specks(MutableImageView image, Connectivity connectivity);
void remove_pair_specks(MutableImageView image, Connectivity connectivity);

}  // namespace eqpx::imaging
