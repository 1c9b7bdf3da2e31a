// Corrects frequent misreadings of street words that are printed in capitals.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

void repair_address(Chars& chars, const Repertoire& repertoire);

}  // namespace eqpx::textread
