// Carries the characters of a code line back into the image, as marks by which the cheque can be
// measured.
#pragma once

#include "engine/codeline/band/band_strip.h"
#include "engine/codeline/cheque/code_line_band.h"
#include "engine/codeline/cheque/code_line_chars.h"

namespace eqpx::codeline {

// Writes the band's character count and reference points, and returns in `places` the corners of
// the characters that are no spaces. A failure, or a line of spaces, leaves the band as it is.
// The base line needs `min_chars` well-read characters, as the search for the line does.
Status mark_code_line_chars(const BandStrip& strip, const CodeLineChars& chars, int min_chars,
                            code_line_band_type& band, Vector<tetragon_type>& places);

}  // namespace eqpx::codeline
