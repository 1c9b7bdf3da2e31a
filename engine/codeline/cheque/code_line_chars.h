// The characters of a code line as the network read them.
#pragma once

#include "engine/codeline/band/cells.h"
#include "engine/core/text.h"

namespace eqpx::codeline {

// The four symbols, as they are written in the text.
inline constexpr char kTransit = 'C';
inline constexpr char kOnUs = 'P';
inline constexpr char kDash = '-';
inline constexpr char kAmount = '/';

inline constexpr std::string_view kCodeLineDigits = "0123456789";

struct code_line_char_type : CellReading {
  Rect box;  // In the upright band.

  // The scores stay with their ranks.
  void exchange_choices() { std::swap(best_char, second_char); }
};

// Positions outside the line may be asked about: they hold nothing.
struct CodeLineChars : Vector<code_line_char_type> {
  int length() const { return count_of(*this); }
  bool holds(int position) const { return position >= 0 && position < length(); }
  char best(int position) const { return holds(position) ? (*this)[position].best_char : '\0'; }
  char second(int position) const { return holds(position) ? (*this)[position].second_char : '\0'; }

  // Whether the position reads one of `wanted`, if need be by taking its second choice.
  bool settle_on(int position, std::string_view wanted) {
    if (is_one_of(best(position), wanted)) return true;
    if (!is_one_of(second(position), wanted)) return false;
    (*this)[position].exchange_choices();
    return true;
  }
  bool settle_on(int position, char wanted) { return settle_on(position, {&wanted, 1}); }
};

}  // namespace eqpx::codeline
