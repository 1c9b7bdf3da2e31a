// Barcodes are cut at one level, since local thresholds would change the widths of their bars.
#pragma once

#include "engine/core/image.h"

namespace eqpx::binarization {

// Redraws the barcode and a small margin in the 1-bit `output` from the gray or colour `input`.
void binarize_barcode_area(ImageView input, const tetragon_type& corners, MutableImageView output);

}  // namespace eqpx::binarization
