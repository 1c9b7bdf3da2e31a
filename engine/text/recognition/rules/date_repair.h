// Makes a date valid by giving its month, day and century the best-scoring readings that can be.
#pragma once

#include "engine/core/status.h"
#include "engine/text/recognition/chars/char_candidate.h"
#include "engine/text/recognition/templates/line_template.h"

namespace eqpx::textread {

// The format is the alternative's label, such as "dd/MM/yyyy" or "dd MMM yy", position for position
// with `chars`. A label without a year is no date; a field beyond the last character is left out.
// kImageProcessing when the template has too few positions for a month's name in the label.
Status repair_date(Chars& chars, const LineTemplate& line_template,
                   const field_template_type& alternative, const Repertoire& repertoire,
                   const language_flags_type& languages);

}  // namespace eqpx::textread
