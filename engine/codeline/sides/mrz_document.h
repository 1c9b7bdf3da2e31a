// Finds the passport, card or visa around a machine-readable zone that has been read.
#pragma once

#include <span>

#include "engine/codeline/mrz/mrz_char.h"
#include "engine/core/eqpx_band_types.h"
#include "engine/core/image.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx {

// `image` is turned so that the zone reads upright; `lines` holds the characters of the
// `info.line_count` lines in its frame. Writes `document`, `document_found`, the document's size
// and its kind. Finding no document is no failure. kBadChannel unless the image is in colour;
// kBadFieldTemplate unless the first line has 30, 36 or 44 characters; kImageProcessing for a zone
// without extent.
Status analyze_mrz_document(ImageView image, const mrz_settings_type& settings,
                            std::span<const MrzChars> lines, mrz_info_type& info,
                            tetragon_sides_type& sides);

}  // namespace eqpx
