// Gathers the hand-print components of a page into lines.
#pragma once

#include "engine/records/settings/text_settings.h"
#include "engine/text/print_kind/print_component.h"

namespace eqpx::printkind {

struct HandPrintGroup {
  Rect box;
  Vector<int> members;  // Indices of components.
};

// Boxes that share only an edge do not overlap.
constexpr bool overlap_strictly(const Rect& a, const Rect& b) {
  return b.top < a.bottom && b.left < a.right && a.left < b.right && a.top < b.bottom;
}

// Unclassified components inside a group join it and become hand print. The members of a group
// that is too small, too dense or too crowded for writing become machine print.
Vector<HandPrintGroup> group_hand_print(int dpi, const mphp_settings_type& settings,
                                        PrintComponents& components);

}  // namespace eqpx::printkind
