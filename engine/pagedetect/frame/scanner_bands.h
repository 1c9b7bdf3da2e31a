// Finds the uniform bands with which a scanner pads an image, and takes them off for a while.
#pragma once

#include "engine/core/image.h"
#include "engine/records/page_result.h"

namespace eqpx::pagedetect {

// Searches the chosen borders of a gray or colour image, by its first channel. A `tolerance` of
// 1000 or more counts without its thousands and also finds bands inside bands.
scanner_bands_type detect_scanner_bands(ImageView image, const PerSide<bool>& search,
                                        int tolerance);

// The bands stay in the image's memory, beyond its last row and column. They can be restored only
// into that same memory.
void remove_scanner_bands(const scanner_bands_type& bands, Image& image);
void restore_scanner_bands(const scanner_bands_type& bands, Image& image);

}  // namespace eqpx::pagedetect
