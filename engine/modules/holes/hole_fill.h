// Paints listed punch holes out with the paper around them, inside the page's corners.

#pragma once

#include <span>

#include "engine/core/image.h"
#include "engine/records/page_objects.h"
#include "engine/records/settings/punch_hole_settings.h"

namespace eqpx {

// kBadDpi, kBadWidthHeight or kBadLineWidth for a bad image, which then stays as it was. Holes that
// were rejected are left alone.
Status fill_holes_into(MutableImageView image, const fill_holes_settings_type& settings,
                       const tetragon_type& corners, std::span<const punch_hole_type> holes);

}  // namespace eqpx
