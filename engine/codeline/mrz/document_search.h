// Runs the search for the document around a zone that has been read, on a small upright copy of the
// image.
#pragma once

#include "engine/codeline/mrz/mrz_line.h"
#include "engine/core/eqpx_band_types.h"
#include "engine/core/image.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx::codeline {

// `info` holds the `lines` already. It receives the document, and the lines' band tetragons.
Status find_document_around(ImageView image, const mrz_settings_type& settings,
                            const MrzLines& lines, mrz_info_type& info, tetragon_sides_type& sides);

}  // namespace eqpx::codeline
