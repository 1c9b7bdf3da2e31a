// Finds the four sides of a cheque, around its code line or without one.
#pragma once

#include "engine/codeline/cheque/code_line_band.h"
#include "engine/core/eqpx_band_types.h"
#include "engine/core/image.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx {

// `image` is turned so that the code line, if `info.found`, reads upright. Writes `check_tetragon`,
// `check_height`, `check_width` and, without a code line, `dpi`. A side that cannot be seen is put
// at a standard distance from the code line, or on the image's border. kBadChannel unless the image
// is in colour; kBadWidthHeight for a width that no standard cheque has, given without a height.
Status detect_check_boundaries(ImageView image, const check_settings_typeQPX& settings,
                               const code_line_band_type& band, check_info_type& info,
                               tetragon_sides_type& sides);

}  // namespace eqpx
