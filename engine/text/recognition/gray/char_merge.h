// Merges the characters read at one threshold into those gathered from the higher ones.
#pragma once

#include "engine/text/recognition/gray/zone_char.h"

namespace eqpx::textread {

// Both lists run from left to right. Where they overlap the higher score wins, one against many if
// need be; what may be a mere fragment of the character already there is handicapped.
void resolve_char_candidates(const ZoneChars& incoming, ZoneChars& gathered);

}  // namespace eqpx::textread
