// Judges each component by itself: first by its shape, then with the print-kind network.
#pragma once

#include "engine/records/settings/text_settings.h"
#include "engine/text/print_kind/print_component.h"

namespace eqpx::printkind {

void classify_print_components(ImageView page, const mphp_settings_type& settings,
                               PrintComponents& components);

// How many rows or columns cross more than `limit` strokes.
int count_busy(const Vector<int>& stroke_counts, int limit);

}  // namespace eqpx::printkind
