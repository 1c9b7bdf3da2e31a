// Finds a cheque's code line and, as far as the requests ask, measures and reads it.
#pragma once

#include "engine/codeline/cheque/code_line_band.h"
#include "engine/core/image.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx::codeline {

// Writes `found` and the thresholds, and the other results as far as it gets: a line whose edges do
// not fit is found, but has no text.
Status read_code_line(ImageView image, const check_settings_typeQPX& settings,
                      check_info_type& info, code_line_band_type& band);

}  // namespace eqpx::codeline
