// Recognises dot-matrix print: thinly inked lines of one height that run on across the page.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/binarize_settings.h"

namespace eqpx::binarization {

// Looks at the 1-bit page as it is and then on its side. Finds nothing unless it is enabled.
Status detect_dot_matrix_print(ImageView page, const dot_matrix_settings& settings, bool& found);

}  // namespace eqpx::binarization
