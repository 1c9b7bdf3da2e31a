// Turns an image view into a Leptonica image without changing its pixels' bits.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>

#include "field_harvest/interfaces/image.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {

struct DestroyPix {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using OwnedPix = std::unique_ptr<Pix, DestroyPix>;

// Depth 1 for a 1-bit image, else 8 bits a channel with 24 made 32. A set image bit is white and a
// set Pix bit black, so 1-bit rows are inverted. Colour pixels, of three or four bytes, go into
// 32-bit words with their first byte highest. Other layouts leave the Pix blank. Throws
// std::runtime_error for an image without pixels.
OwnedPix pixOfImage(const image::IImage& image);

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
