// Colour drop-out: whitens the coloured printing and the light background of a form, keeping the
// dark, neutral writing in its own colours.

#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/color_settings.h"

namespace eqpx {

// Writes the result into `output`, which has the source's format and may not be the source. Images
// of fewer than 8 bits are copied. kBadDpi, kBadWidthHeight or kBadLineWidth for a bad source.
Status color_dropout_image(const color_dropout_settings_type& settings, ImageView source,
                           MutableImageView output);

}  // namespace eqpx
