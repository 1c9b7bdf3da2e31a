// Measures how speckled a 1-bit page is.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/binarize_settings.h"

namespace eqpx::binarization {

// Dot-matrix print looks speckled, but its specks are the text.
enum class PrintSurface { kClean, kSpeckled, kDotMatrix };

struct SpeckCensus {
  PrintSurface kind = PrintSurface::kClean;
  Image specks;  // Of a speckled page: 1-bit, black on specks of up to 4 x 4 pixels.
};

// `picture_percent` of the page has been whitened, and does not count as clean.
Status classify_specks(ImageView page, int picture_percent, const binarize_settings_type& settings,
                       SpeckCensus& census);

}  // namespace eqpx::binarization
