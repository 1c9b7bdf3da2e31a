// Tests the fields of a machine-readable zone against their ICAO 9303 check digits, and repairs
// them with the least change. A repair that does not make the field hold changes nothing.
#pragma once

#include <initializer_list>

#include "engine/codeline/mrz/mrz_line.h"

namespace eqpx::codeline {

// What a character at this index of a field adds to its sum.
int weighted_value(char symbol, int index);

// Whether the text starts with a date of the form YYMMDD.
bool mrz_date_valid(std::string_view text);

// Positions of a line, which is at least that long.
struct FieldPart {
  MrzLine& line;
  Interval positions;
};

// The characters that a check digit covers, and then the check digit. Indexes count through all
// parts. It borrows the characters, so the lines must keep their lengths meanwhile.
class CheckedField {
 public:
  CheckedField(std::initializer_list<FieldPart> parts);

  int check_index() const { return count_of(chars_) - 1; }
  Interval all() const { return {0, check_index()}; }
  char check_char() const { return chars_.back()->best_char; }
  String text() const;
  int filled_in_count() const;
  bool holds() const;

  // The first index with the smallest margin.
  int weakest(std::initializer_list<Interval> ranges) const;

  // Each of the repairs returns whether the field now holds.

  bool mrz_try_check_repair(int index, char candidate);
  bool try_second_choice(int index);

  // Tries the confusion partners in turn, those of zeros last. With `seen_only`, not those that the
  // network gave no score.
  bool try_confusions(Interval range, bool seen_only = false);

  // For a date: the second choice of the weakest character, if that leaves a valid date.
  bool try_weakest_of_date();

  // Computes the one filled-in digit, provided that all other characters are certain.
  bool mrz_fill_check_char();

 private:
  bool holds_with(int index, char candidate) const;

  Vector<mrz_char_type*> chars_;
};

// The whole test of a date field. A single missing digit is computed even without `repair`.
bool check_date_field(CheckedField field, bool repair);

}  // namespace eqpx::codeline
