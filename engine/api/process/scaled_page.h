// Finds the page of a large image in a reduced copy, trying several background thresholds.
#pragma once

#include "engine/api/eqpx.h"
#include "engine/core/image.h"

namespace eqpx {

// `corners` are pixels of `image`: those of the most plausible try, which is the one nearest
// `aspect` (shorter side over longer) or, if that is not positive, the most rectangular. Makes
// processing calls.
Status detect_scaled_page(ImageView image, eqpx_scaled_page_params_type params, double aspect,
                          tetragon_type& corners);

}  // namespace eqpx
