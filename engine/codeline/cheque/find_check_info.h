// Reads the code line of a cheque, and finds the cheque's sides.
#pragma once

#include "engine/core/eqpx_band_types.h"
#include "engine/core/image.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx {

// Answers the requests in `info`, in the frame of `image`. Finding no code line is no failure:
// `found` is then 0. `sides` is written only with `find_check_sides`, which needs a colour image.
// kBadWidthHeight for a side beyond kMaxRunImageSide.
Status find_check_info(ImageView image, const check_settings_typeQPX& settings,
                       check_info_type& info, tetragon_sides_type& sides);

}  // namespace eqpx
