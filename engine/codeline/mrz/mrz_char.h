// One character position of a machine-readable zone: where it is and what was read there.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/geometry.h"
#include "engine/core/memory.h"

namespace eqpx {

inline constexpr char kMrzFiller = '<';
inline constexpr std::string_view mrz_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";

// The confidence of a position that was filled in rather than read.
inline constexpr char kFilledIn = 'F';

struct mrz_char_type {
  Rect box{0, 0, 0, 0};  // In the straightened band; zero where filled in.

  // In the image; zero for a blank cell. The corners are named as the character reads.
  double_point_type centre{};
  tetragon_type corners{};

  char best_char = ' ';  // A space for a cell without ink.
  char second_char = ' ';
  char confidence = '0';  // '0' to '9', or kFilledIn.
  double best_score = 0;
  double second_score = 0;
  std::array<double, mrz_alphabet.size()> class_scores{};  // -1 where a rule excludes the class.

  double margin() const { return best_score - second_score; }
  bool is_filled_in() const { return confidence == kFilledIn; }
  bool has_place() const { return centre.x != 0 || centre.y != 0; }
};

// One record for each character of a line's text.
using MrzChars = Vector<mrz_char_type>;

}  // namespace eqpx
