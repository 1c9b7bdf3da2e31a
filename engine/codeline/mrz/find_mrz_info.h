// Reads the machine-readable zone of a passport, card or visa, and finds the document around it.
#pragma once

#include "engine/core/eqpx_band_types.h"
#include "engine/core/image.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx {

// Answers the requests in `info`, in the frame of `image`. Finding no zone is no failure: `found`
// is then 0. `sides` receives the document's sides when the document was searched, which needs a
// colour image. kBadWidthHeight for a side beyond kMaxRunImageSide; kImageParam when the settings
// allow fewer than 60 characters to a line.
Status find_mrz_info(ImageView image, const mrz_settings_type& settings, mrz_info_type& info,
                     tetragon_sides_type& sides);

}  // namespace eqpx
