// On noisy paper a low contrast level turns the grain into specks. This raises the level as far as
// the page's text can bear.
#pragma once

#include "engine/binarize/binarize.h"
#include "engine/binarize/page_area.h"

namespace eqpx::binarization {

// `strokes` is what `edge_level` made of `gray`. The level stays unless that is speckled.
Status raise_contrast_above_specks(ImageView gray, ImageView strokes, const PageArea& area,
                                   BinarizerSettings& settings, int& edge_level);

}  // namespace eqpx::binarization
