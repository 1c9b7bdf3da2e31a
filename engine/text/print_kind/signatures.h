// Finds signatures in hand print: wide, flat scrawls whose rows cross many strokes.
#pragma once

#include "engine/text/print_kind/hand_print_groups.h"

namespace eqpx::printkind {

struct SignatureSearch {
  ImageFormat page;
  int max_simple_runs = 0;      // A row with more crosses many strokes.
  bool mark_all_parts = false;  // Also mark the components of a signature that came in pieces.
};

// Sets `signature` on the hand-print components that are one by themselves.
void mark_signature_components(const SignatureSearch& search, PrintComponents& components);

// Whether a group holds a signature, in one piece or once gaps of a pixel are bridged. A group too
// low for one loses its marks.
Status find_signature(const SignatureSearch& search, const HandPrintGroup& group,
                      PrintComponents& components, bool& found);

}  // namespace eqpx::printkind
