// The edits that layout and field rules make to the characters of an MRZ line.
#pragma once

#include <optional>

#include "engine/codeline/mrz/mrz_line.h"

namespace eqpx::codeline {

// Any character outside the alphabet stands for the filler.
double& class_score(mrz_char_type& c, char symbol);

// '0' to '9' for a margin of 0 to 1.
char confidence_digit(double margin);

// The digit that a letter is commonly taken for, or the reverse: O and 0, B and 8, Z and 2.
std::optional<char> confusion_partner(char symbol);

// What a position may hold.
struct CharClasses {
  bool letters = false;
  bool digits = false;
  bool filler = false;
  bool sex = false;  // Of the letters, only F, H and M.
};

inline constexpr CharClasses kLetters{.letters = true};
inline constexpr CharClasses kDigits{.digits = true};
inline constexpr CharClasses kFillerOnly{.filler = true};
inline constexpr CharClasses kLettersOrFiller{.letters = true, .filler = true};
inline constexpr CharClasses kDigitsOrFiller{.digits = true, .filler = true};
inline constexpr CharClasses kLettersOrDigits{.letters = true, .digits = true};
inline constexpr CharClasses kSexCodes{.letters = true, .filler = true, .sex = true};

// Excludes the other classes for good and picks the best of the rest. An excluded letter or digit
// passes its score on to its confusion partner.
void mrz_restrict_char(mrz_char_type& c, CharClasses allowed);

// Makes `symbol` the best character by exchanging its class score with that of the present one.
void swap_in_char(mrz_char_type& c, char symbol);

// Rules out the present best character in favour of `symbol`.
void overrule_char(mrz_char_type& c, char symbol);

// Writes a text that the layout prescribes, with full confidence. The line is long enough.
void force_prefix(MrzLine& line, std::string_view prefix);

// Inserts `count` fillers at the start, or drops characters there if it is negative.
void mrz_line_shift(MrzLine& line, int count);

// Cuts the line, or appends fillers to one of two characters or more.
void mrz_line_resize(MrzLine& line, int length);

// A doubtful character amid a run of fillers is a misread filler.
void mrz_line_clear_lone_chars(MrzLine& line);

// These two mend a nearly right "ID" or "IDD<<" at the start of a line of five or more characters.
void mrz_fix_id_code(MrzLine& line);
void mrz_fix_idd_prefix(MrzLine& line);

}  // namespace eqpx::codeline
