/*
 * Finds the month field of a date format and decides which month name a run of character
 * candidates spells. parse_month_format gives the field's position, length and languages;
 * match_month_name tries the names that permitted_names lists for the languages it is given. A
 * name travels as language, month and case, and becomes text in MonthName::spelled, which reads a
 * constant table of capitals.
 */
#include "engine/text/recognition/language/month_names.h"

#include "engine/text/recognition/chars/confusables.h"

namespace eqpx::textread {
namespace {

constexpr int kMonthCount = 12;
constexpr int kSeptember = 9;
constexpr int kShortLength = 3;
constexpr int kLongLength = 4;

struct MonthForms {
  std::string_view three_letters[kMonthCount];
  std::string_view four_letters[kMonthCount];
};

// Rows are picked by the numeric value of Language, so they must keep the order of that enum.
// Entries are non-empty capitals without accents, January first, and may be shorter than their
// column says, such as "AG" or "ME".
constexpr MonthForms month_name_table[kLanguageCount] = {
    // ENG
    {{"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"},
     {"JAN", "FEB", "MAR", "APR", "MAY", "JUNE", "JULY", "AUG", "SEPT", "OCT", "NOV", "DEC"}},
    // FRA
    {{"JAN", "FEV", "MAR", "AVR", "MAI", "JUN", "JUL", "AOU", "SEP", "OCT", "NOV", "DEC"},
     {"JANV", "FEVR", "MARS", "AVR", "MAI", "JUIN", "JUIL", "AOUT", "SEPT", "OCT", "NOV", "DEC"}},
    // SPA
    {{"ENE", "FEB", "MAR", "ABR", "MAY", "JUN", "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"},
     {"ENE", "FEB", "MAR", "ABR", "MAYO", "JUN", "JUL", "AGO", "SEPT", "OCT", "NOV", "DIC"}},
    // POR
    {{"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"},
     {"JAN", "FEV", "MAR", "ABR", "MAIO", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"}},
    // DEU
    {{"JAN", "FEB", "MAR", "APR", "MAI", "JUN", "JUL", "AUG", "SEP", "OKT", "NOV", "DEZ"},
     {"JAN", "FEB", "MARZ", "APR", "MAI", "JUNI", "JULI", "AUG", "SEPT", "OKT", "NOV", "DEZ"}},
    // HUN
    {{"JAN", "FEB", "MAR", "APR", "MAJ", "JUN", "JUL", "AUG", "SZE", "OKT", "NOV", "DEC"},
     {"JAN", "FEB", "MARC", "APR", "MAJ", "JUNI", "JULI", "AUG", "SZEP", "OKT", "NOV", "DEC"}},
    // ITA
    {{"GEN", "FEB", "MAR", "APR", "MAG", "GIU", "LUG", "AG", "SET", "OTT", "NOV", "DIC"},
     {"GENN", "FEBB", "MAR", "APR", "MAGG", "GIUG", "LUGL", "AG", "SETT", "OTT", "NOV", "DIC"}},
    // NLD
    {{"JAN", "FEB", "MAA", "APR", "MEI", "JUN", "JUL", "AUG", "SEP", "OKT", "NOV", "DEC"},
     {"JAN", "FEB", "MAAR", "APR", "MEI", "JUNI", "JULI", "AUG", "SEPT", "OKT", "NOV", "DEC"}},
    // SWE
    {{"JAN", "FEB", "MAR", "APR", "MAJ", "JUN", "JUL", "AUG", "SEP", "OKT", "NOV", "DEC"},
     {"JAN", "FEBR", "MARS", "APR", "MAJ", "JUNI", "JULI", "AUG", "SEPT", "OKT", "NOV", "DEC"}},
    // IRL
    {{"EAN", "FEA", "MAR", "AIB", "BEA", "ME", "IUI", "LUN", "MFO", "DFO", "SA", "NOL"},
     {"EAN", "FEA", "MAR", "AIB", "BEA", "MEI", "IUI", "LUN", "MFO", "DFO", "SAM", "NOL"}},
};

// Where the Hungarian four-letter forms differ when they are not in capitals.
constexpr std::string_view kHungarianSmallForms[kMonthCount] = {"", "",     "M\xE1rc", "",
                                                                "", "June", "July"};

// capital_at covers three letters, so a fourth is not checked. With capitals allowed at the first
// place alone, "June" passes and "JUNE" fails at its second letter; "june" needs small_initial.
// The form must not be empty.
bool is_permitted(std::string_view form, const CasePermissions& permissions) {
  for (size_t i = 0; i < std::min(form.size(), permissions.capital_at.size()); ++i) {
    if (is_upper(form[i]) && !permissions.capital_at[i]) return false;
  }
  return permissions.small_initial || !is_lower(form[0]);
}

// The order of the list matters to match_month_name, where the earlier name wins if spellings or
// scores are equal. It runs by language, then case, then month.
Vector<MonthName> permitted_names(const language_flags_type& languages, int length,
                                  const CasePermissions& permissions) {
  constexpr LetterCase kCases[] = {LetterCase::kCapitals, LetterCase::kCapitalised,
                                   LetterCase::kSmall};
  Vector<MonthName> names;
  const auto offer = [&](const MonthName& name) {
    if (is_permitted(name.spelled(length), permissions)) names.push_back(name);
  };
  for (int index = 0; index < kLanguageCount; ++index) {
    if (!languages[index]) continue;
    const auto language = static_cast<Language>(index);
    for (LetterCase letter_case : kCases) {
      for (int month = 1; month <= kMonthCount; ++month) offer({language, month, letter_case});
    }
    if (language != kSpa) continue;
    // The variant differs from the ordinary name at three letters; at four both are spelled alike,
    // and the earlier entry wins.
    for (LetterCase letter_case : kCases) offer({language, kSeptember, letter_case, true});
  }
  return names;
}

double mean_score(std::span<const char_candidate_type> chars, const Alphabet& alphabet,
                  std::string_view form) {
  double sum = 0;
  for (size_t i = 0; i < std::min(chars.size(), form.size()); ++i) {
    sum += chars[i].score_of(map_confusable_char(form[i], alphabet), alphabet);
  }
  // Dividing by the number of characters, not of letters compared, holds back short forms: "AG"
  // against three characters, with scores of 0.9 for both letters, gets 1.8 / 3 = 0.6.
  return sum / count_of(chars);
}

}  // namespace

String MonthName::spelled(int length) const {
  const MonthForms& forms = month_name_table[language];
  std::string_view form =
      (length == kShortLength ? forms.three_letters : forms.four_letters)[month - 1];
  if (is_variant && length == kShortLength) form = "SET";
  if (letter_case == LetterCase::kCapitals) return String(form);
  // Capitals have returned above, so the replacement affects the other two cases alone.
  if (language == kHun && length != kShortLength && !kHungarianSmallForms[month - 1].empty()) {
    form = kHungarianSmallForms[month - 1];
  }
  String text(form);
  // The comparison gives 1 for kCapitalised, which keeps the first letter, and 0 for kSmall: "MAY"
  // becomes "May" or "may".
  for (size_t i = letter_case == LetterCase::kCapitalised; i < text.size(); ++i) {
    text[i] = to_lower(text[i]);
  }
  return text;
}

std::optional<MonthFormat> parse_month_format(std::string_view format,
                                              const language_flags_type& line_languages,
                                              size_t from) {
  MonthFormat field;
  size_t position = format.npos;
  for (int language = 0; language < kLanguageCount; ++language) {
    // npos is the largest value, so a code that is not found cannot win, and an earlier one
    // replaces the choice so far, flags included. "MMM" is tried below when no code is found, so a
    // code takes precedence even if it stands later.
    if (const size_t found = format.find(kLanguageCodes[language], from); found < position) {
      position = found;
      field.languages = {};
      field.languages[language] = true;
    }
  }
  if (position == format.npos) {
    position = format.find("MMM", from);
    if (position == format.npos) return std::nullopt;
    field.languages = line_languages;
  }
  field.position = static_cast<int>(position);
  const std::string_view after = format.substr(position + kShortLength);
  // In "DD FRA4" the field is at position 3 and "4" follows it, so the length is 4. Without a
  // digit, or with a leading 0, it stays 3.
  if (!after.empty() && is_digit(after[0]) && after[0] != '0') field.length = parse_int(after);
  return field;
}

std::optional<MonthMatch> match_month_name(std::span<const char_candidate_type> chars,
                                           const Alphabet& alphabet,
                                           const language_flags_type& languages,
                                           const CasePermissions& permissions) {
  const int length = count_of(chars);
  if (length != kShortLength && length != kLongLength) return std::nullopt;
  const String text = written_text(chars);
  std::optional<MonthMatch> best;
  for (const MonthName& name : permitted_names(languages, length, permissions)) {
    const String form = name.spelled(length);
    // An exact spelling ends the search whatever earlier names scored, and reports the mean
    // confidence instead of the mean alphabet score.
    if (form == text) {
      double sum = 0;
      for (const char_candidate_type& record : chars) sum += record.confidence;
      return MonthMatch{name, sum / length};
    }
    const double score = mean_score(chars, alphabet, form);
    // The strict comparison from 0 keeps out names without support and lets the earlier name win a
    // tie.
    if (score > (best ? best->score : 0)) best = MonthMatch{name, score};
  }
  return best;
}

}  // namespace eqpx::textread
