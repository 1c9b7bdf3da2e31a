// Spreads the tones of a page that has contrast to spare over the whole range.
#pragma once

#include "engine/core/image.h"

namespace eqpx::pagedetect {

// Measures well inside `page` and changes all of the gray or colour image.
void stretch_page_brightness(MutableImageView image, tetragon_type page);

}  // namespace eqpx::pagedetect
