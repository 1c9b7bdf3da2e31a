/*
 * Sums a field's characters under repeating weights, compares the last digit of the sum with the
 * check digit, and mends a field by changing one character. CheckedField strings the parts of a
 * field into one list of pointers, so a repair writes straight into the lines, even through a copy
 * of the field. Repairs by another reading share one gate, which tests the sum before it edits; a
 * missing digit is computed from the others instead.
 */
#include "engine/codeline/mrz/check_digits.h"

#include "engine/codeline/mrz/char_edits.h"
#include "engine/core/text.h"

namespace eqpx::codeline {
namespace {

constexpr std::array mrz_check_weights = {7, 3, 1};
constexpr double kCertainMargin = 0.75;

int value_of(char symbol) {
  return is_digit(symbol) ? symbol - '0' : is_upper(symbol) ? symbol - 'A' + 10 : 0;
}

}  // namespace

// The weights repeat as 7, 3, 1: 520727 gives 35 + 6 + 0 + 49 + 6 + 7 = 103, so its check digit is
// 3. Letters count from A = 10 and fillers count 0.
int weighted_value(char symbol, int index) {
  return value_of(symbol) * mrz_check_weights[index % 3];
}

bool mrz_date_valid(std::string_view text) {
  constexpr std::array kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (text.size() < 6 || !std::ranges::all_of(text.substr(0, 6), is_digit)) return false;
  const int year = parse_int(text.substr(0, 2));
  const int month = parse_int(text.substr(2, 2));
  const int day = parse_int(text.substr(4, 2));
  if (month < 1 || month > 12) return false;
  // Two digits do not tell the century, so 00 counts as a leap year and 000229 passes.
  return day >= 1 && day <= kDaysInMonth[month - 1] + (month == 2 && year % 4 == 0);
}

CheckedField::CheckedField(std::initializer_list<FieldPart> parts) {
  for (const FieldPart& part : parts) {
    for (int at = part.positions.first; at <= part.positions.last; ++at) {
      chars_.push_back(&part.line.chars[at]);
    }
  }
}

String CheckedField::text() const {
  String text;
  for (const mrz_char_type* c : chars_) text += c->best_char;
  return text;
}

int CheckedField::filled_in_count() const {
  return static_cast<int>(std::ranges::count_if(chars_, &mrz_char_type::is_filled_in));
}

bool CheckedField::holds() const { return holds_with(check_index(), check_char()); }

// Tests the sum as if `candidate` stood at `index`, which may be the check digit's own. A filler
// as check digit counts 0; a capital letter there never matches, being worth 10 or more.
bool CheckedField::holds_with(int index, char candidate) const {
  const auto symbol = [&](int i) { return i == index ? candidate : chars_[i]->best_char; };
  int sum = 0;
  for (int i = 0; i < check_index(); ++i) sum += weighted_value(symbol(i), i);
  return sum % 10 == value_of(symbol(check_index()));
}

int CheckedField::weakest(std::initializer_list<Interval> ranges) const {
  int weakest = ranges.begin()->first;
  for (Interval range : ranges) {
    for (int i = range.first; i <= range.last; ++i) {
      if (chars_[i]->margin() < chars_[weakest]->margin()) weakest = i;
    }
  }
  return weakest;
}

bool CheckedField::mrz_try_check_repair(int index, char candidate) {
  mrz_char_type& c = *chars_[index];
  // All conditions come before the edit, so a refused candidate leaves the character as it was.
  if (candidate == c.best_char || class_score(c, candidate) < 0 || !holds_with(index, candidate)) {
    return false;
  }
  if (confusion_partner(c.best_char) == candidate) {
    swap_in_char(c, candidate);
  } else {
    overrule_char(c, candidate);
  }
  return true;
}

bool CheckedField::try_second_choice(int index) {
  return mrz_try_check_repair(index, chars_[index]->second_char);
}

bool CheckedField::try_confusions(Interval range, bool seen_only) {
  // Among many zeros, a second O would balance the sum as well as mending the misread one does.
  for (bool zeros : {false, true}) {
    for (int i = range.first; i <= range.last; ++i) {
      mrz_char_type& c = *chars_[i];
      const std::optional<char> partner = confusion_partner(c.best_char);
      if (!partner || (c.best_char == '0') != zeros) continue;
      if (seen_only && class_score(c, *partner) <= 0) continue;
      if (mrz_try_check_repair(i, *partner)) return true;
    }
  }
  return false;
}

bool CheckedField::try_weakest_of_date() {
  const int index = weakest({all()});
  String date = text();
  // The date is tried on a copy first. If the check digit at index 6 is the weakest, the six
  // digits are tested as they were read.
  date[index] = chars_[index]->second_char;
  return mrz_date_valid(date) && try_second_choice(index);
}

bool CheckedField::mrz_fill_check_char() {
  int missing = 0;
  double certainty = 1;
  for (int i = 0; i <= check_index(); ++i) {
    if (chars_[i]->is_filled_in()) {
      missing = i;
    } else {
      // The computed digit can be no surer than the least sure character it is derived from.
      certainty = std::min(certainty, chars_[i]->margin());
    }
  }
  if (filled_in_count() != 1 || certainty <= kCertainMargin) return false;
  if (missing != check_index() && !is_digit(check_char())) return false;
  for (char digit = '0'; digit <= '9'; ++digit) {
    // No weight shares a factor with 10, so just one digit fits. For 52072? with check digit 3 the
    // others sum to 96, and 7 brings that to 103.
    if (!holds_with(missing, digit)) continue;
    mrz_char_type& c = *chars_[missing];
    c.best_char = c.second_char = digit;
    c.best_score = certainty;
    c.second_score = 0;
    c.confidence = confidence_digit(certainty);
    return true;
  }
  return false;
}

bool check_date_field(CheckedField field, bool repair) {
  if (field.filled_in_count() > 0) return field.mrz_fill_check_char();
  return (field.holds() && mrz_date_valid(field.text())) || (repair && field.try_weakest_of_date());
}

}  // namespace eqpx::codeline
