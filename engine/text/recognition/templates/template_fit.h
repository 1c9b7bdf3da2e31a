// Decides how many characters each box of a line holds.
#pragma once

#include "engine/core/status.h"
#include "engine/text/recognition/chars/char_box.h"
#include "engine/text/recognition/templates/line_template.h"

namespace eqpx::textread {

// For free text: a box is split where even the weakest of its pieces reads better than the whole.
Chars choose_pieces_per_box(const CharBoxes& boxes);

struct TemplateFit {
  const field_template_type* alternative = nullptr;  // Null if none could be filled.
  Chars chars;  // One for each position, the template's spaces included.
};

// For fixed positions: drops and splits boxes so that they fill an alternative, and keeps the way
// that reads best. Fillers may be added to `boxes`. kImageProcessing if a position admits
// nothing that the network can say. `zero_width_percent` is that of map_char_to_template.
Status fit_template(CharBoxes& boxes, const LineTemplate& line_template, const Alphabet& alphabet,
                    int zero_width_percent, TemplateFit& fit);

}  // namespace eqpx::textread
