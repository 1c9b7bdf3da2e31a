// A box of ink that may be one character, or two or three that touch.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

struct CharBox {
  char_candidate_type whole;
  Vector<int> components{};  // Indices of its regions; none for a filler.
  Chars halves{};  // Its trial readings as two and as three characters, where it has them.
  Chars thirds{};

  int max_pieces() const { return !thirds.empty() ? 3 : !halves.empty() ? 2 : 1; }

  // Its reading as 0 to 3 characters; empty if there is no such trial.
  std::span<const char_candidate_type> pieces(int count) const {
    if (count < 2) return {&whole, static_cast<size_t>(count)};
    return count == 2 ? halves : thirds;
  }
};

using CharBoxes = Vector<CharBox>;

// For the rules that apply both before and after the boxes are resolved into characters.
inline char_candidate_type& record_of(CharBox& box) { return box.whole; }
inline char_candidate_type& record_of(char_candidate_type& record) { return record; }

}  // namespace eqpx::textread
