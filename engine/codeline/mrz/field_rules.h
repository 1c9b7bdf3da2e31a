// Narrows each position of an aligned zone to what its layout allows, and tests its check digits.
#pragma once

#include "engine/codeline/mrz/mrz_line.h"

namespace eqpx::codeline {

// Whether each field that was tested holds, in the order: document number, date of birth, date of
// expiry, optional data, composite. The last two are tested only if all before them hold. A single
// line has one result; the French card has number, birth and composite, and the Swiss one none.
using CheckResults = Vector<bool>;

// The lines have the length of their layout. A French card is repaired even without `repair`.
CheckResults apply_mrz_field_rules(MrzLines& lines, std::string_view kind, bool repair);

}  // namespace eqpx::codeline
