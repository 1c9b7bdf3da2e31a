// Reads an image that holds one line of text and little else, such as a field of a card.
#pragma once

#include "engine/core/image.h"
#include "engine/imaging/tone/convert.h"
#include "engine/records/text_line.h"

namespace eqpx {

// Makes `line` cover the whole 1-bit `zone`, clears its text and, if it is machine print, reads it.
Status recognize_bitonal_zone(text_line_type& line, ImageView zone);

// Reads dark text at many thresholds and makes `composed` the 1-bit image in which each character
// is cut at the threshold that suits it; a 1-bit zone is copied. Only with `write_back` does `line`
// change: it is then read from `composed` by recognize_bitonal_zone.
Status recognize_gray_text_zone(GrayWeights weights, bool write_back, text_line_type& line,
                                Image& composed, ImageView zone);

}  // namespace eqpx
