// Chooses the sides of a cheque's front among their candidates, by their distances from the code
// line: together they must make a cheque of a standard size.
#pragma once

#include "engine/codeline/sides/cheque_sizes.h"
#include "engine/codeline/sides/code_line_ruler.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx::sidesearch {

// Every side has at least one candidate. A top or bottom that none fits is put at a standard
// distance. What `size` does not yet know is estimated. kBadWidthHeight for a width that is not a
// standard one, without a height.
Status select_front_check_sides(const CodeLineRuler& ruler, const PerSide<Vector<Line>>& candidates,
                                const check_settings_typeQPX& settings, ChequeSize& size,
                                Outline& outline);

}  // namespace eqpx::sidesearch
