// Chooses among alternative readings of a field: the lines labelled "DOB::1", "DOB::2" and so on.
#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

// Leaves the best line of each such group, at the place of the first and with the bare name.
void merge_text_line_alternatives(SettingsStore& store, PageSide side);

}  // namespace eqpx
