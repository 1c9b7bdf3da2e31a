/*
 * Applies tables of allowed characters to the lines, mends their prefixes and stray characters,
 * and then tests and optionally repairs the check digits. The order matters, because the sums are
 * taken over the best characters that the earlier steps leave behind. The number of lines and the
 * kind select the rules. In the standard layouts the fields with their own check digit come first,
 * and the composite is reached only when they hold, so that its repair can be confined to what
 * they do not cover.
 */
#include "engine/codeline/mrz/field_rules.h"

#include <span>

#include "engine/codeline/mrz/char_edits.h"
#include "engine/codeline/mrz/check_digits.h"

namespace eqpx::codeline {
namespace {

struct Restriction {
  int line = 0;
  Interval positions;
  CharClasses allowed;
  bool keeps_filler = false;  // A filler that was read stays, but nothing else becomes one.
};

constexpr bool kKeepsFiller = true;

constexpr Restriction kSingleLine[] = {{0, {0, 0}, kLetters}, {0, {29, 29}, kDigits}};

constexpr Restriction kIrelandLicence[] = {
    {0, {1, 1}, kFillerOnly}, {0, {2, 17}, kLettersOrFiller}, {0, {27, 28}, kDigits}};

// Positions without a row stay as they were read, such as the document number and the optional
// data, which may mix letters and digits.
constexpr Restriction kThreeLines[] = {
    {0, {0, 0}, kLetters},                // Document code.
    {0, {1, 3}, kLettersOrFiller},        // Its second letter, and the state.
    {0, {14, 14}, kDigitsOrFiller},       // A long number has its check digit further on.
    {1, {0, 6}, kDigits, kKeepsFiller},   // Birth.
    {1, {7, 7}, kSexCodes},               // Sex.
    {1, {8, 14}, kDigits, kKeepsFiller},  // Expiry.
    {1, {15, 17}, kLettersOrFiller},      // Nationality.
    {1, {29, 29}, kDigits},               // Composite.
    {2, {0, 29}, kLettersOrFiller},       // Names.
};

constexpr Restriction kTwoLines[] = {
    {0, {0, 0}, kLetters},                 // Document code.
    {0, {1, 43}, kLettersOrFiller},        // State and names.
    {1, {9, 9}, kDigits},                  // Check digit of the number.
    {1, {10, 12}, kLettersOrFiller},       // Nationality.
    {1, {13, 19}, kDigits, kKeepsFiller},  // Birth.
    {1, {20, 20}, kSexCodes},              // Sex.
    {1, {21, 27}, kDigits, kKeepsFiller},  // Expiry.
};

// Kept apart from the table above because a visa has free optional data at these positions.
constexpr Restriction kPassportChecks[] = {{1, {42, 43}, kDigitsOrFiller}};

// The first five characters have no row, since force_prefix overwrites them.
constexpr Restriction kFranceId[] = {
    {0, {5, 29}, kLettersOrFiller},         // Name.
    {1, {0, 3}, kDigits},                   // Number.
    {1, {4, 6}, kLettersOrDigits},          // Its office.
    {1, {7, 12}, kDigits},                  // Its serial and check digit.
    {1, {13, 26}, kLetters, kKeepsFiller},  // Given names.
    {1, {27, 32}, kDigits, kKeepsFiller},   // Birth.
    {1, {33, 33}, kDigits},                 // Its check digit.
    {1, {34, 34}, kSexCodes},               // Sex.
    {1, {35, 35}, kDigits},                 // Composite.
};

constexpr Restriction kSwitzerlandId[] = {
    {0, {5, 16}, kDigits},      {0, {17, 18}, kFillerOnly}, {0, {19, 24}, kDigits},
    {0, {25, 28}, kFillerOnly}, {1, {0, 0}, kLetters},      {1, {1, 29}, kLettersOrFiller},
};

void restrict_chars(MrzLines& lines, std::span<const Restriction> restrictions) {
  for (const Restriction& rule : restrictions) {
    MrzLine& line = lines[rule.line];
    // A table may reach beyond a shorter line: the names in kTwoLines run to position 43, and a
    // shorter visa line ends before that.
    for (int i = rule.positions.first; i <= std::min(rule.positions.last, line.length() - 1); ++i) {
      CharClasses allowed = rule.allowed;
      // Looks at the present best character, so an unknown part of a date keeps its fillers, while
      // a letter misread there must become a digit.
      allowed.filler |= rule.keeps_filler && line.char_at(i) == kMrzFiller;
      mrz_restrict_char(line.chars[i], allowed);
    }
  }
}

// Confusions are tried from index `first_confusable` on.
bool check_number_field(CheckedField field, bool repair, int first_confusable = 0) {
  // A number may hold letters, so a missing character is not computed as the digit of a date is.
  if (field.filled_in_count() > 0) return false;
  if (field.holds()) return true;
  // Confusions leave out the check digit, but the fallback may change it if it is the weakest
  // character.
  return repair && (field.try_confusions({first_confusable, field.check_index() - 1}) ||
                    field.try_second_choice(field.weakest({field.all()})));
}

// Tests the three fields that all standard layouts have. True if they were read whole and hold.
bool check_main_fields(const CheckedField& number, const CheckedField& birth,
                       const CheckedField& expiry, bool repair, CheckResults& results) {
  // A date with a computed digit can hold by itself, yet it ends the testing here, so the optional
  // data and the composite are not judged on it.
  const bool whole = birth.filled_in_count() + expiry.filled_in_count() == 0;
  results = {check_number_field(number, repair), check_date_field(birth, repair),
             check_date_field(expiry, repair)};
  return whole && results[0] && results[1] && results[2];
}

CheckResults apply_single_line_rules(MrzLines& lines, std::string_view kind, bool repair) {
  restrict_chars(lines, kSingleLine);
  if (kind == kIrelandLicenceKind) restrict_chars(lines, kIrelandLicence);
  mrz_fix_idd_prefix(lines[0]);
  mrz_line_clear_lone_chars(lines[0]);
  // Position 0 has been narrowed to letters, so confusions start at 1.
  return {check_number_field({{lines[0], {0, 29}}}, repair, 1)};
}

CheckResults apply_three_line_rules(MrzLines& lines, bool repair) {
  MrzLine& first = lines[0];
  MrzLine& second = lines[1];
  restrict_chars(lines, kThreeLines);
  mrz_fix_idd_prefix(first);
  mrz_fix_id_code(first);
  for (MrzLine& line : lines) mrz_line_clear_lone_chars(line);

  CheckResults results;
  if (!check_main_fields({{first, {5, 14}}}, {{second, {0, 6}}}, {{second, {8, 14}}}, repair,
                         results)) {
    return results;
  }
  // The parts have 25, 7, 7 and 12 characters, so they start at indexes 0, 25, 32 and 39, and the
  // composite digit is at 50. Indexes 10 to 24 are thus positions 15 to 29 of the first line, and
  // 39 to 49 are positions 18 to 28 of the second.
  CheckedField composite{{first, {5, 29}}, {second, {0, 6}}, {second, {8, 14}}, {second, {18, 29}}};
  if (composite.holds()) {
    results.push_back(true);
  } else if (repair) {
    // Only the optional data has no check of its own. A repair here is too uncertain to report.
    constexpr Interval kFirstOptional{10, 24};
    constexpr Interval kSecondOptional{39, 49};
    if (!composite.try_confusions(kFirstOptional) && !composite.try_confusions(kSecondOptional)) {
      // The second line's range is listed first and so wins a tie. It also takes in the composite
      // digit, which the confusions left out.
      composite.try_second_choice(
          composite.weakest({{kSecondOptional.first, composite.check_index()}, kFirstOptional}));
    }
  }
  return results;
}

CheckResults apply_two_line_rules(MrzLines& lines, bool repair) {
  MrzLine& data = lines[1];
  restrict_chars(lines, kTwoLines);
  // A visa's optional data runs to the end of the line, unchecked.
  const bool is_passport = data.length() == kPassportLineLength && lines[0].char_at(0) != 'V';
  if (is_passport) restrict_chars(lines, kPassportChecks);
  mrz_fix_idd_prefix(lines[0]);
  mrz_line_clear_lone_chars(lines[0]);

  CheckResults results;
  if (!check_main_fields({{data, {0, 9}}}, {{data, {13, 19}}}, {{data, {21, 27}}}, repair,
                         results) ||
      !is_passport) {
    return results;
  }
  // An unused field holds too: its fillers sum to 0, which both 0 and a filler match as check
  // digit.
  results.push_back(check_number_field({{data, {28, 42}}}, repair));
  if (!results.back()) return results;
  // The parts have 10, 7 and 23 characters, so the composite digit is at index 39. Everything
  // before it holds under its own check digit by now, so only the composite digit itself may be
  // changed.
  CheckedField composite{{data, {0, 9}}, {data, {13, 19}}, {data, {21, 43}}};
  results.push_back(composite.holds() || (repair && composite.check_char() != kMrzFiller &&
                                          composite.try_second_choice(composite.check_index())));
  return results;
}

CheckResults mrz_rules_france_id(MrzLines& lines) {
  restrict_chars(lines, kFranceId);
  force_prefix(lines[0], "IDFRA");
  mrz_line_clear_lone_chars(lines[0]);

  CheckedField number{{lines[1], {0, 12}}};
  // Number and birth are mended before the composite is summed, so that it sees the corrected
  // characters. It is tested even if they fail, unlike in the standard layouts.
  const bool number_holds =
      number.filled_in_count() == 0 &&
      (number.holds() || number.try_second_choice(number.weakest({number.all()})));
  const bool birth_holds = check_date_field({{lines[1], {27, 33}}}, true);

  CheckedField composite{{lines[0], {0, 35}}, {lines[1], {0, 35}}};
  constexpr Interval kFirstLine{0, 35};
  constexpr Interval kSecondLine{36, 71};
  // Across 72 characters some partner could easily balance the sum by chance, so only those with a
  // positive score are tried. On a tie for the weakest, the second line goes first.
  const bool composite_holds =
      composite.filled_in_count() == 0 &&
      (composite.holds() || composite.try_confusions(composite.all(), true) ||
       composite.try_second_choice(composite.weakest({kSecondLine, kFirstLine})));
  return {number_holds, birth_holds, composite_holds};
}

CheckResults mrz_rules_switzerland_id(MrzLines& lines) {
  restrict_chars(lines, kSwitzerlandId);
  force_prefix(lines[0], "FACHE");
  mrz_line_clear_lone_chars(lines[0]);
  return {};
}

}  // namespace

// One line is handled before the kind is compared, as the national rules index a second line.
// There must be at least one line; the caller returns early when none was read.
CheckResults apply_mrz_field_rules(MrzLines& lines, std::string_view kind, bool repair) {
  if (lines.size() == 1) return apply_single_line_rules(lines, kind, repair);
  if (kind == kFranceIdKind) return mrz_rules_france_id(lines);
  if (kind == kSwitzerlandIdKind) return mrz_rules_switzerland_id(lines);
  return lines.size() == 3 ? apply_three_line_rules(lines, repair)
                           : apply_two_line_rules(lines, repair);
}

}  // namespace eqpx::codeline
